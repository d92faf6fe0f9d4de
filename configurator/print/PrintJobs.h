#pragma once

#include <functional>
#include <string>
#include <vector>

// What the ADF Rules job reads of the rules: the rule count, the name of a
// rule number, and the two print lists, each filled anew when asked for.
struct ADFPrintSource {
    std::function<int()> ruleCount;
    std::function<std::string(int)> ruleName;
    std::function<std::vector<std::string>()> barcodeList;
    std::function<std::vector<std::string>()> printText;
};
// The rule store's own lists; ADFRulesForPrint holds them unless a test
// puts others in.
ADFPrintSource RuleStorePrintSource();
extern ADFPrintSource ADFRulesForPrint;

// Between a printed setting's caption and its value.
inline constexpr char Separator[] = ":   ";
