/*
 * Reads the integers of style-sheet text. ParseNumber takes a trailing h or H as hexadecimal,
 * allows leading blanks, a sign and, in hexadecimal, a 0x prefix, and reports whether a number was
 * read. ReadDecimal reads only a decimal number and never fails. Both add up digits in an unsigned
 * 32-bit value and negate it by wrapping before the cast to int.
 */
#include "elements/core/ParseNumber.h"

#include <cstdint>

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c, unsigned base)
{
    // Gives -1 for any character that is no digit of the base, so 'A' in base 10 ends the reading,
    // as it would for any other letter.
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

} // namespace

int ParseNumber(const std::string &text, int &target)
{
    if (text.empty())
        return -1;
    std::string digits = text;
    unsigned base = 10;
    // The suffix is dropped before blanks are skipped, so "h" alone or " h" leaves nothing but
    // blanks and returns -1.
    if (digits.back() == 'h' || digits.back() == 'H') {
        digits.pop_back();
        base = 16;
    }
    std::size_t pos = 0;
    while (pos < digits.size() && IsWhiteSpace(digits[pos]))
        ++pos;
    if (pos == digits.size())
        return -1;
    bool negative = false;
    if (digits[pos] == '+' || digits[pos] == '-') {
        negative = digits[pos] == '-';
        ++pos;
    }
    // "%x" takes an optional 0x prefix; a lone "0x" still reads its 0.
    if (base == 16 && pos + 1 < digits.size() && digits[pos] == '0' &&
        (digits[pos + 1] == 'x' || digits[pos + 1] == 'X') && pos + 2 < digits.size() &&
        DigitValue(digits[pos + 2], 16) >= 0)
        pos += 2;
    std::uint32_t value = 0;
    bool any = false;
    for (; pos < digits.size(); ++pos) {
        int digit = DigitValue(digits[pos], base);
        if (digit < 0)
            break;
        value = value * base + static_cast<std::uint32_t>(digit);
        any = true;
    }
    // A sign with no digits after it, such as "+", ends here with 0 and the target unchanged.
    if (!any)
        return 0;
    if (negative)
        value = 0u - value;
    target = static_cast<int>(value);
    return 1;
}

int ReadDecimal(const std::string &text)
{
    std::size_t position = 0;
    while (position < text.size() && IsWhiteSpace(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';
    std::uint32_t value = 0;
    // "  -12abc" gives -12, and text with no digits gives 0.
    while (position < text.size() && text[position] >= '0' && text[position] <= '9')
        value = value * 10u + static_cast<std::uint32_t>(text[position++] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}
