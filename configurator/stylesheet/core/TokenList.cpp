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
// marks the end, as the DOS-era editors of these sheets wrote it. Read in
// place, without a second copy of the sheet.
class TextReader {
public:
    explicit TextReader(const std::string &bytes) : bytes(bytes) {}

    bool Next(char &character)
    {
        while (position < bytes.size()) {
            const char byte = bytes[position++];
            if (byte == CtrlZ) {
                position = bytes.size();
                return false;
            }
            if (byte != CarriageReturn) {
                character = byte;
                return true;
            }
        }
        return false;
    }

private:
    const std::string &bytes;
    std::size_t position = 0;
};

// Runs the tokenizer over the text and hands each token to the sink; false
// when a quoted string is not closed on its line.
template <typename Sink> bool ScanTokens(const std::string &bytes, Sink &&emit)
{
    TextReader text(bytes);
    std::string word;
    int line = 1;
    bool afterPrint = false;
    char character = 0;
    while (text.Next(character)) {
        if (character == DoubleQuote) {
            bool closed = false;
            char quoted = 0;
            while (text.Next(quoted)) {
                if (quoted == LineFeed)
                    return false;
                if (quoted == DoubleQuote) {
                    closed = true;
                    break;
                }
                word.push_back(quoted);
            }
            if (!closed)
                return false;
            if (!word.empty()) {
                emit(word, TokenValue, line);
                word.clear();
            }
        } else if (character == Apostrophe) {
            // The comment swallows its line feed, so the word being collected
            // and the attributes of this line run on into the next line.
            char skipped = 0;
            while (text.Next(skipped)) {
                if (skipped == LineFeed) {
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
                emit(word, IsStyleSheetKeyword(word) ? TokenKeyword : TokenValue, line);
                word.clear();
            }
            const std::string delimiter(1, character);
            switch (character) {
            case LineFeed:
                emit(delimiter, TokenEndOfLine, line);
                ++line;
                break;
            case ',':
                emit(delimiter, TokenComma, line);
                break;
            case '=':
                emit(delimiter, TokenEquals, line);
                break;
            case '\0':
                emit(delimiter, TokenOther, line);
                break;
            default:
                break;
            }
        } else {
            word.push_back(character);
        }
    }
    // A word still open here is the CRC trailer (or a line joined to it).
    return true;
}

} // namespace

bool IsStyleSheetKeyword(const std::string &word)
{
    for (const char *keyword : Keywords)
        if (word == keyword)
            return true;
    return false;
}

TokenList::TokenList(const std::vector<Token> &tokens)
{
    for (const Token &token : tokens)
        Append(token);
}

void TokenList::Reserve(std::size_t tokenCount, std::size_t textLength)
{
    records.reserve(tokenCount);
    kinds.reserve(tokenCount);
    texts.reserve(textLength);
}

void TokenList::Append(const std::string &text, unsigned char kind, int line)
{
    texts.append(text);
    records.push_back({static_cast<std::uint32_t>(text.size()), line});
    kinds.push_back(kind);
}

const Token *TokenList::Materialize(std::size_t index, std::size_t offset) const
{
    // A few tokens handed out stay valid at once: the readers keep the one
    // they hold while they peek at or accept the next.
    Token &slot = handedOut[nextSlot++ % handedOut.size()];
    slot.text.assign(texts, offset, records[index].length);
    slot.kind = kinds[index];
    slot.line = records[index].line;
    return &slot;
}

const Token *TokenList::NextToken()
{
    if (cursor >= records.size())
        return nullptr;
    const Token *token = Materialize(cursor, cursorOffset);
    cursorOffset += records[cursor].length;
    ++cursor;
    return token;
}

const Token *TokenList::PeekToken() const
{
    if (cursor >= records.size())
        return nullptr;
    return Materialize(cursor, cursorOffset);
}

Token TokenList::Items(std::size_t index) const
{
    std::size_t offset = 0;
    for (std::size_t before = 0; before < index; ++before)
        offset += records[before].length;
    return *Materialize(index, offset);
}

std::vector<Token> TokenList::Tokens() const
{
    std::vector<Token> all;
    all.reserve(records.size());
    std::size_t offset = 0;
    for (std::size_t index = 0; index < records.size(); ++index) {
        all.push_back(*Materialize(index, offset));
        offset += records[index].length;
    }
    return all;
}

const Token *TokenList::AcceptToken(unsigned char kind)
{
    const Token *token = PeekToken();
    if (token == nullptr || token->kind != kind)
        return nullptr;
    cursorOffset += records[cursor].length;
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
    // Counted first, so that the list is sized once, exactly: a sheet of
    // many short words would otherwise leave the list's spare room larger
    // than the sheet.
    std::size_t tokenCount = 0;
    std::size_t textLength = 0;
    if (!ScanTokens(bytes, [&](const std::string &text, unsigned char, int) {
            ++tokenCount;
            textLength += text.size();
        }))
        return nullptr;
    auto list = std::make_unique<TokenList>();
    list->Reserve(tokenCount, textLength);
    ScanTokens(bytes, [&](const std::string &text, unsigned char kind, int line) { list->Append(text, kind, line); });
    return list;
}
