#include "stylesheet/core/TokenList.h"

#include "stylesheet/core/AnsiCase.h"

#include <array>

namespace {

const std::array<const char *, 30> Keywords = {"generic",  "product",   "revision", "variant1",   "variant2",
                                               "variant3", "adfbuffer", "size",     "actionsize", "criteriasize",
                                               "tab",      "page",      "group",    "param",      "print",
                                               "enbld",    "range",     "check",    "radio",      "label",
                                               "caption",  "index",     "min",      "max",        "units",
                                               "item",     "combo",     "name",     "help",       "newmultipacketing"};

const char DoubleQuote = '"';
const char Apostrophe = '\'';
const char LineFeed = '\n';
const char CarriageReturn = '\r';
const char CtrlZ = 0x1A;

bool IsDelimiter(char character)
{
    return character == LineFeed || character == '=' || character == ',' || character == ' ' || character == '\0';
}

std::string TrimControls(const std::string &text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 0x20)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20)
        --last;
    return text.substr(first, last - first);
}

// The file is read as a text file: carriage returns vanish and a Ctrl-Z
// marks the end, as the DOS-era editors of these sheets wrote it.
std::string AsText(const std::string &bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        if (byte == CtrlZ)
            break;
        if (byte != CarriageReturn)
            text.push_back(byte);
    }
    return text;
}

} // namespace

bool IsStyleSheetKeyword(const std::string &word)
{
    for (const char *keyword : Keywords)
        if (word == keyword)
            return true;
    return false;
}

const Token *TokenList::NextToken()
{
    if (cursor >= tokens.size())
        return nullptr;
    return &tokens[cursor++];
}

const Token *TokenList::PeekToken() const
{
    if (cursor >= tokens.size())
        return nullptr;
    return &tokens[cursor];
}

const Token *TokenList::AcceptToken(unsigned char kind)
{
    const Token *token = PeekToken();
    if (token == nullptr || token->kind != kind)
        return nullptr;
    ++cursor;
    return token;
}

bool TokenList::ReadAttributes(AttributeList &attributes)
{
    attributes.clear();
    const Token *token = NextToken();
    if (token == nullptr)
        return false;
    while (token != nullptr) {
        switch (token->kind) {
        case TokenEndOfLine:
            return true;
        case TokenEquals:
            return false;
        case TokenKeyword: {
            NameValuePair pair;
            pair.line = token->line;
            pair.name = token->text;
            if (AcceptToken(TokenEquals) == nullptr)
                return false;
            const Token *value = AcceptToken(TokenValue);
            if (value == nullptr)
                return false;
            pair.value = value->text;
            attributes.push_back(std::move(pair));
            break;
        }
        default:
            // Commas between attributes and stray words are allowed.
            break;
        }
        token = NextToken();
    }
    return true;
}

std::unique_ptr<TokenList> TokenizeStyleSheetText(const std::string &bytes)
{
    const std::string text = AsText(bytes);
    auto list = std::make_unique<TokenList>();
    std::string word;
    int line = 1;
    bool afterPrint = false;

    std::size_t position = 0;
    while (position < text.size()) {
        const char character = text[position++];
        if (character == DoubleQuote) {
            bool closed = false;
            while (position < text.size()) {
                const char quoted = text[position++];
                if (quoted == LineFeed)
                    return nullptr;
                if (quoted == DoubleQuote) {
                    closed = true;
                    break;
                }
                word.push_back(quoted);
            }
            if (!closed)
                return nullptr;
            if (!word.empty()) {
                list->Append(Token{word, TokenValue, line});
                word.clear();
            }
        } else if (character == Apostrophe) {
            // The comment swallows its line feed, so the word being collected
            // and the attributes of this line run on into the next line.
            while (position < text.size()) {
                if (text[position++] == LineFeed) {
                    ++line;
                    break;
                }
            }
        } else if (IsDelimiter(character)) {
            if (!word.empty()) {
                // The word after print is a template whose case matters.
                if (!afterPrint)
                    word = AnsiLowerCase(TrimControls(word));
                afterPrint = word == "print";
                const unsigned char kind = IsStyleSheetKeyword(word) ? TokenKeyword : TokenValue;
                list->Append(Token{word, kind, line});
                word.clear();
            }
            switch (character) {
            case LineFeed:
                list->Append(Token{std::string(1, character), TokenEndOfLine, line});
                ++line;
                break;
            case ',':
                list->Append(Token{std::string(1, character), TokenComma, line});
                break;
            case '=':
                list->Append(Token{std::string(1, character), TokenEquals, line});
                break;
            case '\0':
                list->Append(Token{std::string(1, character), TokenOther, line});
                break;
            default:
                break;
            }
        } else {
            word.push_back(character);
        }
    }
    // A word still open here is the CRC trailer (or a line joined to it).
    return list;
}
