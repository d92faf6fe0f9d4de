#pragma once

#include <string>
#include <vector>

// An action of an ADF rule is held as text: the number prefix of its
// position, its words and its parameter. The texts are the data format:
// the encoder, the barcode list and the budget parse them back.

// k, a point and blanks up to a fixed length: 15 blanks for 1 to 9 (17
// characters), 13 for 10 to 20 (16 characters).
std::string ADFNumberPrefix(int position);

// The paste form of renumbering: the characters after the first 14, the
// blanks in front of the first other character dropped, the prefix of the
// position in front.
std::string RenumberADFActionText(const std::string &text, int position);

// The insert form: the number in front of the point replaced, the point and
// everything after it kept (an action moved from 9 to 10 keeps 15 blanks).
// An empty-position text becomes the empty-position text of the position.
std::string ShiftADFActionText(const std::string &text, int position);

// Two apostrophes, the character, two apostrophes.
std::string ADFQuotedCharacter(char character);

// The kinds of parameter an action takes.
enum class ADFParameterKind {
    None,
    Count,      // decimal digits
    Character,  // a quoted character or a special-character name
    QuotedOnly, // a quoted character
    RuleSet,    // a RuleSetCatalogue name
    Key,        // a name of the kind's key catalogue
    Value,      // a quoted digit 1 to 6
};

// The 30 actions of the action dialog's list, in list order, and the 31st
// kind "Send value" that only the decoder writes.
struct ADFActionKind {
    const char *listItem;     // the dialog's list entry, trailing blanks included
    const char *dialogWords;  // what the dialog writes after the prefix
    const char *decoderWords; // what the decoder writes after the prefix
    const char *suffix;       // after the parameter, in the dialog's form
    const char *decoderSuffix;
    ADFParameterKind parameter;
    int keyCatalogueDigit; // 1 to 7 for the key actions, else 0
};

constexpr int ADFDialogActionCount = 30;
constexpr int ADFSendValueKind = 30;
// The kinds by their index in ADFActionKinds (the dialog's list order).
namespace ADFKind {
enum Index {
    SkipAhead = 0,
    SkipBack = 1,
    SkipToStart = 2,
    SendNext = 3,
    SendUpTo = 4,
    SendAllThatRemains = 5,
    SendPause = 6,
    MoveTo = 7,
    MovePastA = 8,
    RemoveAllSpaces = 9,
    CrunchAllSpaces = 10,
    StopSpaceRemoval = 11,
    RemoveLeadingZeros = 12,
    StopZeroRemoval = 13,
    StopPadSpaces = 14,
    StopPadZeros = 15,
    PadSpaces = 16,
    PadZeros = 17,
    TurnOn = 18,
    TurnOff = 19,
    SendAltKey = 20,
    SendAsciiKey = 21,
    SendOtherKey = 22,
    SendExtendedKey = 23,
    SendFunctionKey = 24,
    SendNumericKey = 25,
    SendPFKey = 26,
    BeepOnce = 27,
    BeepTwice = 28,
    BeepThrice = 29,
    SendValue = ADFSendValueKind,
};
} // namespace ADFKind
extern const ADFActionKind ADFActionKinds[ADFDialogActionCount + 1];

// The result of reading an action text: the action's nibbles as the
// parameter block carries them (empty when the text yields nothing), the
// kind's index in ADFActionKinds and the parameter as it stood in the text
// (a count's digits, a quoted character without its apostrophes, a name).
struct ADFParsedAction {
    int kind = -1;
    std::vector<unsigned char> nibbles;
    std::string parameter;
    bool Yields() const { return !nibbles.empty(); }
};

// Reads an action text from its fifth character on, as the encoder and the
// barcode list do: blanks between words carry no meaning; a count is read up
// to the "c" of "character(s)" (or to the end for the pad counts); a quoted
// character is taken by position (two apostrophes, the character, two
// apostrophes), so a blank, an apostrophe or a "<" can be sent as itself; a
// name runs from its "<" to the ">" that completes a name of the catalogue.
ADFParsedAction ParseADFActionText(const std::string &text);

// Reads a decimal number of at least one digit and nothing else; false for
// any other text. Values above 65535 are held at 65535.
bool ReadADFDecimal(const std::string &text, int &value);
