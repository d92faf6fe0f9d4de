// Any bytes as the payload of an ADF parameter block: decoded, encoded and
// decoded again, the rules are the ones of the first decode, less what the
// encoder leaves out by design: a rule without an action, and a match
// position without a match string.
#include "FuzzCheck.h"

#include "adf/core/ADFCodec.h"
#include "adf/core/ADFRuleNames.h"
#include "adf/core/ADFRuleStore.h"

#include <string>

namespace {

using Rule = std::vector<std::string>;

std::vector<Rule> Rules()
{
    FUZZ_CHECK(ADFRuleCount >= 1 && ADFRuleCount <= ADFMaxRules, "1 to 208 rules after a decode");
    FUZZ_CHECK(ADFStoreUsed() == ADFFieldsPerRule * ADFRuleCount, "70 texts a rule");
    std::vector<Rule> rules;
    for (int rule = 1; rule <= ADFRuleCount; ++rule) {
        const auto first = ADFRuleStore.begin() + (rule - 1) * ADFFieldsPerRule;
        rules.emplace_back(first, first + ADFFieldsPerRule);
        FUZZ_CHECK(rules.back()[ADFFieldName] == ADFRuleNames[rule], "rule r is named Rule r");
    }
    return rules;
}

bool HasAction(const Rule &rule)
{
    for (int k = 1; k <= ADFActionsPerRule; ++k)
        if (rule[ADFFieldFirstAction + k - 1] != ADFEmptyActionText(k))
            return true;
    return false;
}

// The rules as the encoder keeps them: those with an action, renumbered.
std::vector<Rule> Kept(const std::vector<Rule> &decoded)
{
    std::vector<Rule> kept;
    for (const Rule &rule : decoded) {
        if (!HasAction(rule))
            continue;
        kept.push_back(rule);
        kept.back()[ADFFieldName] = ADFRuleNames[kept.size()];
    }
    return kept;
}

// A match position means nothing without a match string.
void ClearLonePositions(std::vector<Rule> &rules)
{
    for (Rule &rule : rules)
        if (rule[ADFFieldMatchString].empty())
            rule[ADFFieldPosition] = "0";
}

std::vector<unsigned char> EncodedPayload()
{
    EncodeADFRules();
    FUZZ_CHECK(ADFEncodeBuffer.size() == static_cast<std::size_t>(ADFEncodeLength) + ADFBlockHeadLength,
               "the block is its head and payload");
    FUZZ_CHECK(ADFEncodeBuffer[0] == ADFParameterHigh && ADFEncodeBuffer[1] == ADFParameterLow, "record 0x2188");
    FUZZ_CHECK(ADFEncodeBuffer[2] + 256 * ADFEncodeBuffer[3] == ADFEncodeLength, "the head holds the payload length");
    return std::vector<unsigned char>(ADFEncodeBuffer.begin() + ADFBlockHeadLength, ADFEncodeBuffer.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool ready = [] {
        ResetADFRules();
        return true;
    }();
    (void)ready;

    const fuzz::ExactBytes payload(data, size);
    DecodeADFRules(payload.data(), static_cast<int>(payload.size()));
    std::vector<Rule> expected = Kept(Rules());

    const std::vector<unsigned char> encoded = EncodedPayload();
    DecodeADFRules(encoded);
    std::vector<Rule> decoded = Rules();
    if (expected.empty()) {
        FUZZ_CHECK(ADFRuleCount == 1 && !HasAction(decoded.front()), "no rule with an action gives the blank Rule 1");
        return 0;
    }
    ClearLonePositions(expected);
    ClearLonePositions(decoded);
    FUZZ_CHECK(decoded.size() == expected.size(), "every rule with an action comes back");
    for (std::size_t rule = 0; rule < decoded.size(); ++rule)
        for (int field = 0; field < ADFFieldsPerRule; ++field)
            if (decoded[rule][static_cast<std::size_t>(field)] != expected[rule][static_cast<std::size_t>(field)]) {
                std::fprintf(stderr, "rule %zu field %d: decoded \"%s\", first decode \"%s\"\n", rule + 1, field,
                             decoded[rule][static_cast<std::size_t>(field)].c_str(),
                             expected[rule][static_cast<std::size_t>(field)].c_str());
                FUZZ_CHECK(false, "the second decode equals the first");
            }

    // Encoding again changes nothing.
    FUZZ_CHECK(EncodedPayload() == encoded, "what was written once is written again alike");
    return 0;
}
