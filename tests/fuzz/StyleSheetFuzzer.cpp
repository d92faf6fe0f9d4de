// Any bytes as a style sheet: the tokens the tokenizer makes, the token
// list's reading of them, and the CRC trailer check over the same bytes.
#include "FuzzCheck.h"

#include "comm/core/Crc16.h"
#include "elements/core/ParseNumber.h"
#include "files/core/CrcTrailer.h"
#include "stylesheet/core/TokenList.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

bool SameTokens(const std::vector<Token> &a, const std::vector<Token> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].kind != b[i].kind || a[i].line != b[i].line)
            return false;
    return true;
}

// What the tokenizer reads of the file: carriage returns dropped, up to the
// first Ctrl-Z.
std::string TextOf(const std::string &bytes)
{
    std::string text;
    for (char c : bytes) {
        if (c == 0x1A)
            break;
        if (c != '\r')
            text += c;
    }
    return text;
}

void CheckTokens(const std::string &bytes, const TokenList &list)
{
    const std::string text = TextOf(bytes);
    int lineFeeds = 0;
    for (char c : text)
        lineFeeds += c == '\n';

    const std::vector<Token> tokens = list.Tokens();
    FUZZ_CHECK(tokens.size() == list.Count(), "Tokens() holds every token");
    std::size_t textBytes = 0;
    int lastLine = 1, endsOfLine = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        textBytes += token.text.size();
        FUZZ_CHECK(token.line >= lastLine && token.line <= lineFeeds + 1, "lines count up within the text");
        lastLine = token.line;
        FUZZ_CHECK(token.text.find_first_of("\r\x1A\"") == std::string::npos,
                   "no token holds a carriage return, a Ctrl-Z or a double quote");
        switch (token.kind) {
        case TokenOther:
            FUZZ_CHECK(token.text == std::string(1, '\0'), "kind 0 is the NUL byte");
            break;
        case TokenComma:
            FUZZ_CHECK(token.text == ",", "kind 2 is the comma");
            break;
        case TokenEquals:
            FUZZ_CHECK(token.text == "=", "kind 3 is the equals sign");
            break;
        case TokenEndOfLine:
            FUZZ_CHECK(token.text == "\n", "kind 4 is the line feed");
            FUZZ_CHECK(++endsOfLine <= lineFeeds, "no more ends of line than line feeds");
            break;
        case TokenKeyword:
            FUZZ_CHECK(IsStyleSheetKeyword(token.text), "kind 1 is a keyword");
            break;
        case TokenValue:
            FUZZ_CHECK(token.text.find('\n') == std::string::npos, "a value holds no line feed");
            break;
        default:
            FUZZ_CHECK(false, "a token of a kind the format has");
        }
    }
    // Items counts the texts before the index: a few indexes across the list
    // (every one would make a long sheet slow to fuzz).
    for (std::size_t i = 0; i < tokens.size(); i += tokens.size() / 8 + 1) {
        const Token item = list.Items(i);
        FUZZ_CHECK(item.text == tokens[i].text && item.kind == tokens[i].kind && item.line == tokens[i].line,
                   "Items(i) is the i-th token");
    }
    FUZZ_CHECK(textBytes <= text.size(), "the tokens hold no more bytes than the text");
    FUZZ_CHECK(SameTokens(TokenList(tokens).Tokens(), tokens), "a list built from the tokens holds them");
}

// Reads the list as the interpreter does: a tag word, then the attributes of
// its line, until the tokens run out. Every call moves the cursor.
void ReadAsTagLines(TokenList &list)
{
    const std::vector<Token> tokens = list.Tokens();
    AttributeList attributes;
    while (list.Cursor() < list.Count()) {
        const std::size_t before = list.Cursor();
        const Token *peeked = list.PeekToken();
        FUZZ_CHECK(peeked && peeked->text == tokens[before].text, "PeekToken shows the token at the cursor");
        FUZZ_CHECK(list.Cursor() == before, "PeekToken leaves the cursor");
        if (list.AcceptToken(TokenEndOfLine)) {
            FUZZ_CHECK(tokens[before].kind == TokenEndOfLine, "AcceptToken takes only its kind");
            continue;
        }
        FUZZ_CHECK(list.Cursor() == before, "a refused AcceptToken leaves the cursor");
        list.ReadAttributes(attributes);
        FUZZ_CHECK(list.Cursor() > before, "ReadAttributes reads at least one token");
        FUZZ_CHECK(list.Cursor() <= list.Count(), "the cursor stays within the list");
        for (const NameValuePair &pair : attributes)
            FUZZ_CHECK(IsStyleSheetKeyword(pair.name), "an attribute's name is a keyword");
    }
    FUZZ_CHECK(list.NextToken() == nullptr && list.PeekToken() == nullptr, "no token after the last");
    FUZZ_CHECK(!list.ReadAttributes(attributes) && attributes.empty(), "no attributes after the last token");
}

void CheckTrailer(const std::string &bytes)
{
    const bool whole = CheckCrcTrailer(bytes);
    // The same bytes in pieces give the same answer.
    const std::size_t piece = bytes.size() % 7 + 1;
    CrcTrailerCheck check;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        check.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    FUZZ_CHECK(check.Matches() == whole, "a trailer checked in pieces as in one");

    // Signing the bytes makes them pass; the trailer reads back as the CRC.
    const std::uint16_t crc = Crc16(bytes.data(), bytes.size());
    const std::string trailer = FormatCrcTrailer(crc);
    FUZZ_CHECK(trailer.size() == CrcTrailerLength, "a trailer is five characters");
    int stored = -1;
    FUZZ_CHECK(ParseNumber(trailer, stored) == 1 && stored == crc, "a trailer reads back as its CRC");
    FUZZ_CHECK(CheckCrcTrailer(bytes + trailer), "signed bytes pass the check");
    if (!bytes.empty()) {
        std::string edited = bytes + trailer;
        edited[bytes.size() / 2] ^= 0x01;
        FUZZ_CHECK(!CheckCrcTrailer(edited), "an edited byte fails the check");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);

    const std::unique_ptr<TokenList> list = TokenizeStyleSheetText(bytes);
    if (TextOf(bytes).find('"') == std::string::npos)
        FUZZ_CHECK(list != nullptr, "a text without a double quote always tokenizes");
    if (list) {
        CheckTokens(bytes, *list);
        ReadAsTagLines(*list);
    }

    // A trailer on a line of its own never becomes a token. (The first line
    // feed may end a comment, which runs the word before it on into the next
    // line; the second ends that word.)
    const std::unique_ptr<TokenList> plain = TokenizeStyleSheetText(bytes + "\n\n");
    const std::unique_ptr<TokenList> signedSheet =
        TokenizeStyleSheetText(bytes + "\n\n" + FormatCrcTrailer(Crc16(bytes.data(), bytes.size())));
    FUZZ_CHECK((plain == nullptr) == (signedSheet == nullptr), "the trailer decides nothing");
    if (plain)
        FUZZ_CHECK(SameTokens(plain->Tokens(), signedSheet->Tokens()), "the trailer is no token");

    CheckTrailer(bytes);
    return 0;
}
