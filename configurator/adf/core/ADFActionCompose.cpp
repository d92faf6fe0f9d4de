/*
 * Turns the action dialog's inputs into the stored action text. The inputs are checked in a fixed
 * order, and then the chosen kind decides where its parameter comes from. The text is joined from
 * the number prefix, the kind's dialog words, the parameter and the suffix.
 */
#include "adf/core/ADFActionCompose.h"

#include "adf/core/ADFActionText.h"
#include "adf/core/ADFCatalogues.h"

namespace {

// The name at a combo position of a catalogue; false when the combo has no
// entry selected (or one the catalogue does not have).
bool CatalogueName(const ADFCatalogue &catalogue, int position, std::string &name)
{
    // A combo with nothing selected passes -1, which fails here.
    if (position < 0 || position >= catalogue.Count())
        return false;
    name = catalogue.names[position];
    return true;
}

} // namespace

ADFComposeResult ComposeADFActionText(const ADFActionInputs &inputs, std::string &text)
{
    text.clear();
    // Only list indexes 0 to 29 pass, so the decoder-only "Send value" kind is never composed.
    if (inputs.action < 0 || inputs.action >= ADFDialogActionCount)
        return ADFComposeResult::NoAction;
    const ADFActionKind &kind = ADFActionKinds[inputs.action];
    if (kind.parameter == ADFParameterKind::QuotedOnly && inputs.character.empty())
        return ADFComposeResult::CharacterMissing;
    if (inputs.position < 1 || inputs.position > 20)
        return ADFComposeResult::NoPosition;

    std::string parameter;
    switch (kind.parameter) {
    case ADFParameterKind::None:
    case ADFParameterKind::Value:
        break;
    case ADFParameterKind::Count:
        // The count goes in as typed, with no check that it is a number.
        parameter = inputs.count;
        break;
    case ADFParameterKind::Character:
        // A typed character always wins over the special-character combo.
        if (!inputs.character.empty())
            parameter = ADFQuotedCharacter(inputs.character[0]);
        else if (!CatalogueName(SpecialCharCatalogue, inputs.specialChar, parameter))
            return ADFComposeResult::NoParameter;
        break;
    case ADFParameterKind::QuotedOnly:
        // character[0] exists here, since an empty character already returned CharacterMissing.
        parameter = ADFQuotedCharacter(inputs.character[0]);
        break;
    case ADFParameterKind::RuleSet:
        if (!CatalogueName(RuleSetCatalogue, inputs.ruleSet, parameter))
            return ADFComposeResult::NoParameter;
        break;
    case ADFParameterKind::Key:
        if (!CatalogueName(*ADFKeyCatalogue(kind.keyCatalogueDigit), inputs.key, parameter))
            return ADFComposeResult::NoParameter;
        break;
    }
    // Example: Skip ahead at position 3 with count "5" gives "3.", 15 blanks, "Skip   ahead   5"
    // and "   character(s)".
    text = ADFNumberPrefix(inputs.position) + kind.dialogWords + parameter + kind.suffix;
    return ADFComposeResult::Composed;
}
