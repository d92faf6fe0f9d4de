/*
 * Turns a token list into text and kind pairs and renders them as one string, so a gtest mismatch
 * shows both sides readably.
 */
#pragma once

#include "stylesheet/core/TokenList.h"

#include <string>
#include <vector>

// A token list as text and kind pairs, shown readably when a test fails.
struct ExpectedToken {
    std::string text;
    int kind;
};

inline std::string Describe(const std::vector<ExpectedToken> &tokens)
{
    std::string text;
    for (const ExpectedToken &token : tokens) {
        // A line feed or a lone NUL byte would not print legibly, so each shows as LF or NUL; for
        // example {"\n", 4} becomes "[LF]4 ".
        std::string shown = token.text == "\n" ? "LF" : token.text;
        if (shown.size() == 1 && shown[0] == '\0')
            shown = "NUL";
        text += "[" + shown + "]" + std::to_string(token.kind) + " ";
    }
    return text;
}

inline std::vector<ExpectedToken> Summary(const TokenList &list)
{
    std::vector<ExpectedToken> tokens;
    for (const Token &token : list.Tokens())
        tokens.push_back({token.text, token.kind});
    return tokens;
}

inline const std::string LF = "\n";
