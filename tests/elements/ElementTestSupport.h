#pragma once

#include "stylesheet/core/TokenList.h"

#include <QFont>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

// The tokens of one tag line after its tag word: for each attribute its
// keyword, an equals sign and its value, then the end of the line.
inline TokenList AttributeLine(const std::vector<std::pair<std::string, std::string>> &attributes)
{
    TokenList tokens;
    for (const auto &[name, value] : attributes) {
        tokens.Append({name, TokenKeyword, 1});
        tokens.Append({"=", TokenEquals, 1});
        tokens.Append({value, TokenValue, 1});
    }
    tokens.Append({"\n", TokenEndOfLine, 1});
    return tokens;
}

// Stands in for the main window: the owner whose font measures captions
// and the parent of the controls.
class HostWindow : public QWidget {
public:
    HostWindow()
    {
        setFont(QFont("Arial", 8));
        resize(1000, 700);
    }
};
