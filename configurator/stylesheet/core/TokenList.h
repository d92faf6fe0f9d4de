#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The kinds of style-sheet tokens; the numbers are part of the format.
enum TokenKind : unsigned char {
    TokenOther = 0,     // a NUL byte, which every reader skips
    TokenKeyword = 1,   // one of the 30 keywords
    TokenComma = 2,     // ","
    TokenEquals = 3,    // "="
    TokenEndOfLine = 4, // a line feed outside a quoted string and a comment
    TokenValue = 5,     // any other word, and every non-empty quoted string
};

struct Token {
    std::string text; // the word, the quoted text, or the delimiter itself
    unsigned char kind = TokenOther;
    int line = 0; // the line on which the token ends, counted from 1
};

// One "name = value" attribute of a tag line.
struct NameValuePair {
    int line = 0; // the line of the name
    std::string name;
    std::string value;
};

using AttributeList = std::vector<NameValuePair>;

// The style sheet as tokens in file order, with a read cursor that only
// moves forward.
class TokenList {
public:
    TokenList() = default;
    explicit TokenList(std::vector<Token> tokens) : tokens(std::move(tokens)) {}

    // The token at the cursor, advancing it; none at the end.
    const Token *NextToken();
    // The token at the cursor without moving it; none at the end.
    const Token *PeekToken() const;
    // Consumes and returns the token at the cursor when it has the kind;
    // otherwise none, and the cursor stays.
    const Token *AcceptToken(unsigned char kind);

    // Reads the "name = value" pairs of the rest of the current line into
    // the list (emptied first). False when a syntax error stopped the
    // reading, or when no token was left; the pairs read before the error
    // are kept either way, and the cursor stands where the error was found.
    bool ReadAttributes(AttributeList &attributes);

    void Append(Token token) { tokens.push_back(std::move(token)); }
    std::size_t Count() const { return tokens.size(); }
    const Token &Items(std::size_t index) const { return tokens[index]; }
    const std::vector<Token> &Tokens() const { return tokens; }
    std::size_t Cursor() const { return cursor; }

private:
    std::vector<Token> tokens;
    std::size_t cursor = 0;
};

// True when the word is one of the 30 keywords (compared exactly).
bool IsStyleSheetKeyword(const std::string &word);

// Tokenizes the bytes of a style sheet as the file holds them (carriage
// returns are dropped, the first Ctrl-Z ends the text). No list when a
// quoted string is not closed on its line.
std::unique_ptr<TokenList> TokenizeStyleSheetText(const std::string &bytes);
