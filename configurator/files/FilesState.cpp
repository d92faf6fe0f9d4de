/*
 * Puts every global of the file subsystem back to its start-up value.
 */
#include "files/FilesState.h"

#include "files/MainWindowFiles.h"
#include "files/ParamsAndFiles.h"
#include "files/StandardInterfacesPanels.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "files/core/ADFBlockSeam.h"
#include "variants/BuildVariant.h"

void ResetFilesState()
{
    // The pointers are only cleared, because the main window owns the dialogs.
    NewFileForm = nullptr;
    OpenFileForm = nullptr;
    SaveAsForm = nullptr;

    // Deleting a null pointer does nothing, so a second reset is harmless.
    delete ParamsAndFilesInstance;
    ParamsAndFilesInstance = nullptr;
    ConnectMainWindowParts({});

    // Rebuilt from this build's table, which drops any decoded payload length.
    StandardInterfacesCodecInUse = StandardInterfacesCodec(*ThisBuild.standardInterfaces, ThisBuild.unlistedComboIndex);
    InstallADFStandIn();
    LocalToday = DefaultLocalToday;
    ADFOnlySelected = DefaultADFOnlySelected;
}
