#pragma once

#include "adf/core/ADFActionText.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFCoreState.h"
#include "adf/core/ADFRuleStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every ADF test starts from a blank Rule 1 without a window, with the
// limits it sets itself.
class ADFTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetADFCoreState();
        ADFObserver.showStatusText = [this](int panel, const std::string &text) { shown.push_back({panel, text}); };
        ResetADFRules();
        shown.clear();
    }
    void TearDown() override { ResetADFCoreState(); }

    static void SetLimits(int buffer, int action, int criteria, bool generic = false)
    {
        SetADFBudgetLimits({buffer, action, criteria, generic});
    }

    // Action k of rule r.
    static std::string &Action(int rule, int k) { return ADFRuleField(rule, ADFFieldFirstAction + k - 1); }

    // Appends blank rules up to count, as Add Rule does.
    static void AddRules(int count)
    {
        while (ADFRuleCount < count) {
            ++ADFRuleCount;
            AppendBlankADFRule(ADFRuleCount);
        }
    }

    static void SelectCodeTypes(int rule, const std::vector<int> &types)
    {
        ADFRuleField(rule, ADFFieldCodeTypeMode) = ADFSelectCode;
        ADFRuleField(rule, ADFFieldCodeTypeSummary) = std::to_string(types.size()) + "  Code(s) ";
        for (int type : types)
            ADFRuleField(rule, ADFFieldFirstCodeType + type) = ADFCodeTypeNames[type];
    }

    struct Shown {
        int panel;
        std::string text;
    };
    std::vector<Shown> shown;
};

inline std::vector<unsigned char> Bytes(std::initializer_list<int> values)
{
    std::vector<unsigned char> bytes;
    for (int value : values)
        bytes.push_back(static_cast<unsigned char>(value));
    return bytes;
}

// The payload of the encoded block: the block without its 6-byte head.
inline std::vector<unsigned char> EncodedPayload()
{
    return std::vector<unsigned char>(ADFEncodeBuffer.begin() + 6, ADFEncodeBuffer.end());
}
