#pragma once

#include <string>
#include <vector>

// The fixed vocabularies of the actions that take a parameter from a list: a
// rule set, a special (control) character, or a key of one of seven keyboard
// families. Position p of the item texts (shown in the action dialog's combo
// boxes) belongs to position p of the names (written into action texts); the
// position gives the code byte of the parameter block and the barcodes.
struct ADFCatalogue {
    std::vector<std::string> items;
    std::vector<std::string> names;
    // Code of position p is p + base.
    int base = 0;
    // The catalogue digit of a key catalogue: the second nibble of its action
    // code (4, digit); 0 for the rule-set and special-character catalogues.
    int digit = 0;

    int Count() const { return static_cast<int>(names.size()); }
    // First position whose name equals the text exactly; -1 when none does.
    int Position(const std::string &name) const;
    // The code of a position, -1 when the position is outside the catalogue.
    int Code(int position) const;
    // The position of a code, -1 when no position has it.
    int PositionOfCode(int code) const;
};

extern const ADFCatalogue RuleSetCatalogue;
extern const ADFCatalogue SpecialCharCatalogue;
extern const ADFCatalogue AsciiKeyCatalogue;
extern const ADFCatalogue PFKeyCatalogue;
extern const ADFCatalogue AltKeyCatalogue;
extern const ADFCatalogue CommandKeyCatalogue;
extern const ADFCatalogue FunctionKeyCatalogue;
extern const ADFCatalogue NumericKeyCatalogue;
extern const ADFCatalogue ExtendedKeyCatalogue;

// The key catalogue of a catalogue digit 1 to 7, nullptr for any other digit.
const ADFCatalogue *ADFKeyCatalogue(int digit);
