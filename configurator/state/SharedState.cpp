/*
 * Clears the folder's globals back to their start values in one call.
 */
#include "state/SharedState.h"

#include "state/ChangeFlags.h"
#include "state/CycleFlags.h"
#include "state/DisabledCodeTypes.h"
#include "state/ProductGlobals.h"

// Afterwards ChangesPending returns true, because ContentSaved is false; the ADF flags are not
// touched here.
void ResetSharedState()
{
    StyleSheetFileName.clear();
    StyleSheetPath.clear();
    ProductDisplayName.clear();
    ProductRevision.clear();
    ProductVariant1.clear();
    ProductVariant2.clear();
    ProductVariant3.clear();
    BaseDir.clear();
    GenericStyleSheet = false;
    NewMultipacketing = false;
    ADFBufferLimit = ADFActionLimit = ADFCriteriaLimit = 0;

    SettingsModified = NotesModified = ContentSaved = false;

    CapabilitiesReceived = ReadCycleActive = false;

    // Cleared so that the next first activation collects the list again instead of adding to it.
    DisabledCodeTypeParams.clear();
}
