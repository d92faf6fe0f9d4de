#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
// moves forward. The texts are kept one after another in one buffer and
// each token in nine bytes beside them, so that the list of a sheet of many
// short words stays a small multiple of the sheet's size.
class TokenList {
public:
    TokenList() = default;
    explicit TokenList(const std::vector<Token> &tokens);

    // The token at the cursor, advancing it; none at the end. A token handed
    // out stays valid while the next three are read.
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

    void Append(const Token &token) { Append(token.text, token.kind, token.line); }
    void Append(const std::string &text, unsigned char kind, int line);
    // Room for this many tokens and text bytes, taken at once.
    void Reserve(std::size_t tokenCount, std::size_t textLength);
    std::size_t Count() const { return records.size(); }
    // A copy of the token at the index (the texts before it are counted).
    Token Items(std::size_t index) const;
    std::vector<Token> Tokens() const;
    std::size_t Cursor() const { return cursor; }

private:
    struct StoredToken {
        std::uint32_t length;
        std::int32_t line;
    };

    const Token *Materialize(std::size_t index, std::size_t offset) const;

    std::string texts;
    std::vector<StoredToken> records;
    std::vector<unsigned char> kinds;
    std::size_t cursor = 0;
    std::size_t cursorOffset = 0; // where the cursor's text begins in texts
    mutable std::array<Token, 4> handedOut;
    mutable std::size_t nextSlot = 0;
};

// True when the word is one of the 30 keywords (compared exactly).
bool IsStyleSheetKeyword(const std::string &word);

// Tokenizes the bytes of a style sheet as the file holds them (carriage
// returns are dropped, the first Ctrl-Z ends the text). No list when a
// quoted string is not closed on its line.
std::unique_ptr<TokenList> TokenizeStyleSheetText(const std::string &bytes);
