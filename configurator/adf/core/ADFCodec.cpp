/*
 * Converts between the rule store and the ADF parameter block. EncodeADFRules turns each stored
 * rule into nibbles: a criteria section closed by F, then the action nibbles parsed from the
 * action texts. It packs them two per byte behind a nibble-count byte and a leading rule count,
 * filling ADFEncodeBuffer and ADFEncodeLength. DecodeADFRules does the reverse: it clears the
 * state, splits the payload by those count bytes, and rebuilds each rule's record, budget charges
 * and page through DecodeRule. ADFLoading stays set during decoding, so the cost calls address the
 * rule being built.
 */
#include "adf/core/ADFCodec.h"

#include "adf/core/ADFActionText.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFCatalogues.h"
#include "adf/core/ADFRuleStore.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

using namespace ADFKind;

namespace {

// The nibble count of a rule is one byte and always even.
constexpr std::size_t MaxRuleNibbles = 254;

void AppendByte(std::vector<unsigned char> &nibbles, int value)
{
    // High nibble first, matching the packing in EncodeADFRules and the split in DecodeADFRules;
    // 0x4A becomes 4, then A.
    nibbles.push_back(static_cast<unsigned char>((value >> 4) & 0x0F));
    nibbles.push_back(static_cast<unsigned char>(value & 0x0F));
}

// Length and position: a decimal text; anything else (the page can leave the
// length empty) counts as 0, so the block stays well formed.
int DecimalByte(const std::string &text)
{
    int value = 0;
    // Only the low byte is kept: "300" becomes 44, and "12" stays 12.
    return ReadADFDecimal(text, value) ? value & 0xFF : 0;
}

// The nibbles of rule r, or nothing when no action of it yields.
std::optional<std::vector<unsigned char>> EncodeRule(int rule)
{
    // The two leading 1 nibbles are not D, 7 or 9, so DecodeRule's criteria loop reads them and
    // passes over them.
    std::vector<unsigned char> nibbles = {1, 1};
    // Code types are written only in Select mode, and only those with a code of 0 or more. Each
    // one is D plus its code byte, so code 0x1C gives D, 1, C.
    if (ADFRuleField(rule, ADFFieldCodeTypeMode) != ADFAnyCode)
        for (int i = 0; i < ADFCodeTypeCount; ++i)
            if (ADFCodeTypeCodes[i] >= 0 && ADFRuleField(rule, ADFFieldFirstCodeType + i) == ADFCodeTypeNames[i]) {
                nibbles.push_back(0xD);
                AppendByte(nibbles, ADFCodeTypeCodes[i]);
            }
    if (ADFRuleField(rule, ADFFieldLengthMode) == ADFEnterLength) {
        nibbles.push_back(7);
        AppendByte(nibbles, DecimalByte(ADFRuleField(rule, ADFFieldLength)));
    }
    const std::string &match = ADFRuleField(rule, ADFFieldMatchString);
    // A match string is 9, the position byte, the length byte, then one byte per character; "AB"
    // at position 3 gives 9, 0,3, 0,2, 4,1, 4,2.
    if (!match.empty()) {
        nibbles.push_back(9);
        AppendByte(nibbles, DecimalByte(ADFRuleField(rule, ADFFieldPosition)));
        AppendByte(nibbles, static_cast<int>(match.size() & 0xFF));
        for (char c : match)
            AppendByte(nibbles, static_cast<unsigned char>(c));
    }
    // Everything after F is read back as actions.
    nibbles.push_back(0xF);
    bool yielded = false;
    for (int k = 1; k <= ADFActionsPerRule; ++k) {
        const ADFParsedAction action = ParseADFActionText(ADFRuleField(rule, ADFFieldFirstAction + k - 1));
        // Texts that do not yield add nothing and leave no gap, so the decoder places the yielding
        // actions at positions 1, 2 and so on, in order.
        if (action.Yields()) {
            nibbles.insert(nibbles.end(), action.nibbles.begin(), action.nibbles.end());
            yielded = true;
        }
    }
    if (!yielded)
        return std::nullopt;
    // The packing takes nibbles in pairs, so an odd count gets an E, which DecodeAction rejects
    // and drops. Example: 9 nibbles become 10, packed into 5 bytes behind a count byte of 10.
    if (nibbles.size() % 2)
        nibbles.push_back(0xE);
    // Only a match string far beyond the pages' ten characters gets here; such
    // a rule has no form in the block.
    if (nibbles.size() > MaxRuleNibbles)
        return std::nullopt;
    return nibbles;
}

} // namespace

void EncodeADFRules()
{
    // Rules are appended after these seven bytes; the length word and the rule count are written
    // into the head afterwards, once both are known.
    std::vector<unsigned char> block = {ADFParameterHigh, ADFParameterLow, 0, 0, 0, 0, 0};
    int written = 0;
    // Only rules with a full stored record are read. The one-byte count caps the rules written at
    // 255, and a skipped rule does not count.
    const int rules = std::min(ADFRuleCount, ADFStoreUsed() / ADFFieldsPerRule);
    for (int rule = 1; rule <= rules && written < 255; ++rule) {
        const std::optional<std::vector<unsigned char>> nibbles = EncodeRule(rule);
        if (!nibbles)
            continue;
        // The count byte holds nibbles (even, at most 254); DecodeADFRules halves it to get the
        // rule's byte length.
        block.push_back(static_cast<unsigned char>(nibbles->size()));
        for (std::size_t at = 0; at < nibbles->size(); at += 2)
            block.push_back(static_cast<unsigned char>((*nibbles)[at] << 4 | (*nibbles)[at + 1]));
        ++written;
    }
    // The payload is everything after the head, count byte included; one rule of 10 nibbles gives
    // 1 + 1 + 5 = 7.
    const std::size_t payload = block.size() - ADFBlockHeadLength;
    WriteWord(&block[ArrayLengthAt], static_cast<unsigned>(payload));
    block[ADFBlockHeadLength] = static_cast<unsigned char>(written); // the payload starts with the rule count
    ADFEncodeBuffer = std::move(block);
    ADFEncodeLength = static_cast<int>(payload);
}

namespace {

// Reads the nibbles of one rule; every read stays within them.
class NibbleReader {
public:
    explicit NibbleReader(std::vector<unsigned char> nibbles) : nibbles(std::move(nibbles)) {}
    bool AtEnd() const { return at >= nibbles.size(); }
    // A read past the end fails, and a failed read means every nibble has been consumed, so the
    // reader is then at its end.
    bool Nibble(int &value)
    {
        if (AtEnd())
            return false;
        value = nibbles[at++];
        return true;
    }
    bool Byte(int &value)
    {
        int high = 0, low = 0;
        if (!Nibble(high) || !Nibble(low))
            return false;
        value = high << 4 | low;
        return true;
    }

private:
    std::vector<unsigned char> nibbles;
    std::size_t at = 0;
};

// A special-character name for the control bytes and the blank, the quoted
// byte itself for every other.
std::string CharacterForm(int c)
{
    // The special-character catalogue has exactly one name per byte in 0x00 to 0x20, so 0x0D
    // decodes as "<CR>".
    if (c <= 0x20)
        return SpecialCharCatalogue.names[static_cast<std::size_t>(c)];
    return ADFQuotedCharacter(static_cast<char>(c));
}

std::string Words(int kind)
{
    return ADFActionKinds[kind].decoderWords;
}

std::string Counted(int kind, int count)
{
    // The count goes between the kind's decoder words and its suffix.
    return Words(kind) + std::to_string(count) + ADFActionKinds[kind].decoderSuffix;
}

// The kind index of each key catalogue digit (1 ascii to 7 extended).
constexpr int KeyKinds[8] = {-1,        SendAsciiKey,    SendAltKey,     SendOtherKey,
                             SendPFKey, SendFunctionKey, SendNumericKey, SendExtendedKey};

// The text after the number prefix of the next action, or nothing when the
// nibbles read form none (they are consumed all the same).
std::optional<std::string> DecodeAction(NibbleReader &reader)
{
    int first = 0, second = 0, value = 0;
    // Read unchecked: DecodeRule calls this only while the reader is not at its end.
    reader.Nibble(first);
    switch (first) {
    case 0x0:
        return Words(SendAllThatRemains);
    case 0x1:
        // Sub-nibble 0 is send next, with the byte as the count; 1 is send up to, with the byte as
        // the character. For example, 1, 0, 0, 5 gives send next 5.
        if (!reader.Nibble(second) || second > 1 || !reader.Byte(value))
            return std::nullopt;
        return second == 0 ? Counted(SendNext, value) : Words(SendUpTo) + CharacterForm(value);
    case 0x3:
        if (!reader.Nibble(second))
            return std::nullopt;
        // Skip to start is the only one without a byte; sub-nibble 2 and anything above 5 are
        // rejected before a byte is read.
        if (second == 1)
            return Words(SkipToStart);
        if (second == 2 || second > 5 || !reader.Byte(value))
            return std::nullopt;
        if (second == 0)
            return Words(MoveTo) + CharacterForm(value);
        if (second == 3)
            return Counted(SkipAhead, value);
        if (second == 4)
            return Counted(SkipBack, value);
        // Sub-nibble 5 always quotes the byte, even a control byte, unlike move to.
        return Words(MovePastA) + ADFQuotedCharacter(static_cast<char>(value));
    case 0x4: {
        // A catalogue digit from 1 to 7 and a key code follow. For example, 4, 2, 4, 1 finds code
        // 65 in the ALT catalogue at position 1, giving "<ALT -A>". A code outside the catalogue
        // yields nothing.
        if (!reader.Nibble(second) || second < 1 || second > 7 || !reader.Byte(value))
            return std::nullopt;
        const ADFCatalogue &catalogue = *ADFKeyCatalogue(second);
        const int position = catalogue.PositionOfCode(value);
        if (position < 0)
            return std::nullopt;
        return Words(KeyKinds[second]) + catalogue.names[static_cast<std::size_t>(position)];
    }
    case 0x6:
        if (!reader.Nibble(second))
            return std::nullopt;
        switch (second) {
        case 0:
            return Words(RemoveAllSpaces);
        case 1:
            return Words(CrunchAllSpaces);
        case 2:
            return Words(StopSpaceRemoval);
        case 4:
            return Words(RemoveLeadingZeros);
        case 5:
            return Words(StopZeroRemoval);
        case 3:
        case 6:
            // A byte of 0 means stop padding; any other value is the pad count, so 6, 3, 0, 5
            // gives pad spaces 5.
            if (!reader.Byte(value))
                return std::nullopt;
            if (value == 0)
                return Words(second == 3 ? StopPadSpaces : StopPadZeros);
            return Words(second == 3 ? PadSpaces : PadZeros) + std::to_string(value);
        default:
            return std::nullopt;
        }
    case 0x7:
        // A single nibble from 1 to 6 becomes the quoted digit "1" to "6".
        if (!reader.Nibble(value) || value < 1 || value > 6)
            return std::nullopt;
        return Words(ADFSendValueKind) + ADFQuotedCharacter(static_cast<char>('0' + value));
    case 0x8:
        return Words(SendPause);
    case 0x9: {
        if (!reader.Byte(value))
            return std::nullopt;
        // The high nibble is the rule set (1 to 4) and the low nibble is 1 for on, 0 for off; byte
        // 0x31 turns on rule set 3.
        const int set = value >> 4, on = value & 0x0F;
        if (set < 1 || set > 4 || on > 1)
            return std::nullopt;
        return Words(on ? TurnOn : TurnOff) + RuleSetCatalogue.names[static_cast<std::size_t>(set - 1)];
    }
    case 0xA:
        if (!reader.Byte(value) || value < 1 || value > 3)
            return std::nullopt;
        // Byte 1 to 3 picks the kind counted from BeepOnce.
        return Words(BeepOnce + value - 1);
    // This includes the E that pads an odd rule.
    default:
        return std::nullopt;
    }
}

// Builds one rule from its nibbles: the record, its budget and its page.
void DecodeRule(NibbleReader reader)
{
    // The rule starts with its overhead unpaid; LoadOverheadPending lets its first action pay 3
    // bytes if this is not the first rule.
    ADFBudget.RuleOverheadCharged = false;
    ADFBudget.LoadOverheadPending = true;
    // Any criterion absent from the nibbles keeps these defaults, and each action position starts
    // as just its number prefix.
    ADFLoadedRule = {ADFAnyCode, ADFAnyCode, ADFAnyLength, "0", "", "0"};
    for (int k = 1; k <= ADFActionsPerRule; ++k)
        ADFLoadedRule[ADFLoadedFirstAction + k - 1] = ADFNumberPrefix(k);
    std::array<std::string, ADFCodeTypeCount> codeTypes;
    ADFBudget.RuleCriteriaBytes = 0;
    ADFBudget.RuleActionBytes = 0;
    ADFBudget.CriteriaAvailable = 0.0f;
    ADFBudget.ActionAvailable = 0.0f;
    int selected = 0;
    ADFLoading = true;

    // Criteria, up to F. A repeated criterion replaces the earlier one and is
    // charged once.
    int item = 0;
    // Unknown items, including the encoder's two leading 1 nibbles, are read and passed over. A
    // failed byte read leaves the reader at its end, so a break here also means no actions follow.
    while (reader.Nibble(item) && item != 0xF) {
        int value = 0, length = 0;
        if (item == 0xD) {
            if (!reader.Byte(value))
                break;
            const int type = ADFCodeTypeOfCode(value);
            // A code with no type, or a type already set, is skipped after its byte is read. Types
            // are only counted here and are charged together below, 2 bytes each.
            if (type < 0 || !codeTypes[static_cast<std::size_t>(type)].empty())
                continue;
            codeTypes[static_cast<std::size_t>(type)] = ADFCodeTypeNames[static_cast<std::size_t>(type)];
            ++selected;
            ADFLoadedRule[ADFLoadedCodeTypeMode] = ADFSelectCode;
            ADFLoadedRule[ADFLoadedCodeTypeSummary] = std::to_string(selected) + " Code ";
        } else if (item == 7) {
            if (!reader.Byte(value))
                break;
            // Only the first length item is charged; a repeated one just replaces the value.
            const bool charged = ADFLoadedRule[ADFLoadedLengthMode] == ADFEnterLength;
            ADFLoadedRule[ADFLoadedLengthMode] = ADFEnterLength;
            ADFLoadedRule[ADFLoadedLength] = std::to_string(value);
            if (!charged)
                AddCriteriaCost(ADFEnterLength, 1);
        } else if (item == 9) {
            int position = 0;
            if (!reader.Byte(position) || !reader.Byte(length))
                break;
            std::string match;
            bool whole = true;
            // Stops at the first missing byte, and the break below then drops the partial string.
            for (int n = 0; n < length && whole; ++n) {
                whole = reader.Byte(value);
                match += static_cast<char>(value);
            }
            if (!whole)
                break;
            const std::string &previous = ADFLoadedRule[ADFLoadedMatchString];
            // The earlier string's charge (its length plus 2) is released before the new one is
            // charged, so replacing a 4-character string with a 6-character one leaves 8 bytes
            // charged.
            if (!previous.empty())
                ReleaseCriteriaCost("StringCheck", static_cast<int>(previous.size()) + 2);
            ADFLoadedRule[ADFLoadedPosition] = std::to_string(position);
            ADFLoadedRule[ADFLoadedMatchString] = match;
            // An empty string is stored but not charged, and RemoveRuleCost likewise releases
            // nothing for it.
            if (length > 0)
                AddCriteriaCost("StringCheck", length + 2);
        }
    }

    // Actions, to the end of the rule's nibbles; beyond the 20th they are read
    // and dropped.
    int actions = 0;
    while (!reader.AtEnd()) {
        const std::optional<std::string> words = DecodeAction(reader);
        // An undecodable action takes no position. Decoded actions past the last position are read
        // but neither stored nor charged.
        if (!words || ++actions > ADFActionsPerRule)
            continue;
        std::string &text = ADFLoadedRule[ADFLoadedFirstAction + actions - 1];
        text += *words;
        // The charge is read from the full text, number prefix included. It goes to the rule being
        // built because ADFLoading is set and ADFRuleCount still counts only finished rules.
        AddActionCost(text);
    }

    const int rule = ADFRuleCount + 1;
    // The pushes lay out one record in field order: name, code-type mode and summary, one text per
    // code type, length mode and value, match string, position, then the actions.
    ADFRuleStore.push_back(ADFRuleNames[static_cast<std::size_t>(rule)]);
    if (ADFLoadedRule[ADFLoadedCodeTypeMode] != ADFSelectCode) {
        // Any Code fills both the mode and the summary field, and every code-type text stays
        // empty.
        ADFRuleStore.push_back(ADFAnyCode);
        ADFRuleStore.push_back(ADFAnyCode);
        ADFRuleStore.insert(ADFRuleStore.end(), ADFCodeTypeCount, std::string());
    } else {
        ADFRuleStore.push_back(ADFSelectCode);
        ADFRuleStore.push_back(ADFLoadedRule[ADFLoadedCodeTypeSummary]);
        // 2 bytes per selected type, so 3 types add 6.
        AddCriteriaCost(ADFSelectCode, selected);
        ADFRuleStore.insert(ADFRuleStore.end(), codeTypes.begin(), codeTypes.end());
    }
    const bool enterLength = ADFLoadedRule[ADFLoadedLengthMode] == ADFEnterLength;
    ADFRuleStore.push_back(enterLength ? ADFEnterLength : ADFAnyLength);
    ADFRuleStore.push_back(enterLength ? ADFLoadedRule[ADFLoadedLength] : "0");
    ADFRuleStore.push_back(ADFLoadedRule[ADFLoadedMatchString]);
    ADFRuleStore.push_back(ADFLoadedRule[ADFLoadedPosition]);
    for (int k = 1; k <= ADFActionsPerRule; ++k) {
        const std::string &text = ADFLoadedRule[ADFLoadedFirstAction + k - 1];
        // A position that still holds only its number prefix gets the empty action text instead.
        ADFRuleStore.push_back(text == ADFNumberPrefix(k) ? ADFEmptyActionText(k) : text);
    }
    // The criteria handlers keep the active rule's texts here; the last
    // decoded rule ends as the active one.
    const std::size_t first = static_cast<std::size_t>((rule - 1) * ADFFieldsPerRule);
    ADFRuleDefaults = {ADFRuleStore[first + ADFFieldCodeTypeMode], ADFRuleStore[first + ADFFieldCodeTypeSummary],
                       ADFRuleStore[first + ADFFieldLengthMode],   ADFRuleStore[first + ADFFieldLength],
                       ADFRuleStore[first + ADFFieldMatchString],  ADFRuleStore[first + ADFFieldPosition]};

    // Incremented only after every cost call, so all charges above went to index rule - 1, and the
    // next rule starts at index rule.
    ADFRuleCount = rule;
    RefreshADFBudgetDisplay();
    // A rule that made no cost call still gets its (0, 0) pair, which keeps the pairs aligned with
    // rule numbers.
    if (ADFRuleSizes.size() < static_cast<std::size_t>(2 * rule))
        ADFRuleSizes.resize(static_cast<std::size_t>(2 * rule), 0);
    if (ADFObserver.createRulePage)
        ADFObserver.createRulePage(rule);
    ActiveADFRule = rule - 1;
}

} // namespace

void DecodeADFRules(const unsigned char *payload, int length)
{
    // A null payload or a negative length is treated as empty, and an empty set ends with a blank
    // first rule below.
    ClearADFState(false);
    if (!payload || length < 0)
        length = 0;
    const std::size_t size = static_cast<std::size_t>(length);
    // payload[0] is the rule count, and each rule follows as a nibble-count byte plus half that
    // many bytes. For example, {1, 4, 0x11, 0xF8} holds one rule with nibbles 1, 1, F, 8: no
    // criteria and a single send pause.
    const int ruleCount = size > 0 ? payload[0] : 0;
    std::size_t at = 1;
    for (int rule = 1; rule <= ruleCount && rule <= ADFMaxRules && at < size; ++rule) {
        // An odd nibble count is rounded down to whole bytes.
        const std::size_t bytes = payload[at] / 2;
        // The loop's at < size keeps size - at - 1 from wrapping. A rule that runs past the
        // payload ends decoding, and the rules before it are kept.
        if (bytes > size - at - 1)
            break;
        std::vector<unsigned char> nibbles;
        nibbles.reserve(2 * bytes);
        for (std::size_t n = 0; n < bytes; ++n) {
            nibbles.push_back(payload[at + 1 + n] >> 4);
            nibbles.push_back(payload[at + 1 + n] & 0x0F);
        }
        at += 1 + bytes;
        DecodeRule(NibbleReader(std::move(nibbles)));
    }
    // Cleared only after the last rule, so every charge during decoding took the loading paths of
    // AddActionCost.
    ADFLoading = false;
    if (ADFRuleCount == 0)
        BuildBlankADFRuleOne(true);
}
