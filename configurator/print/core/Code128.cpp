/*
 * Turns a data text into the bar and space widths of a Code 128 code set B programming barcode.
 * Code128Refusal screens the text, and Code128Values turns an accepted text into start, FNC3,
 * data, check and stop values. Code128Widths expands each value through the pattern table into
 * module widths framed by two quiet zones. EncodeCode128 chains Code128Values and Code128Widths,
 * and TotalModules sums the widths it produced.
 */
#include "print/core/Code128.h"

namespace {

// The Code 128 symbol character patterns, indexed by code value: bar,
// space, bar, space, bar, space widths in modules (11 modules each), and
// the 13-module stop pattern with its final bar.
const char *const Patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213",  "122312", "132212", "221213", // 0-9
    "221312", "231212", "112232", "122132", "122231", "113222", "123122",  "123221", "223211", "221132", // 10-19
    "221231", "213212", "223112", "312131", "311222", "321122", "321221",  "312212", "322112", "322211", // 20-29
    "212123", "212321", "232121", "111323", "131123", "131321", "112313",  "132113", "132311", "211313", // 30-39
    "231113", "231311", "112133", "112331", "132131", "113123", "113321",  "133121", "313121", "211331", // 40-49
    "231131", "213113", "213311", "213131", "311123", "311321", "331121",  "312113", "312311", "332111", // 50-59
    "314111", "221411", "431111", "111224", "111422", "121124", "121421",  "141122", "141221", "112214", // 60-69
    "112412", "122114", "122411", "142112", "142211", "241211", "221114",  "413111", "241112", "134111", // 70-79
    "111242", "121142", "121241", "114212", "124112", "124211", "411212",  "421112", "421211", "212141", // 80-89
    "214121", "412121", "111143", "111341", "131141", "114113", "114311",  "411113", "411311", "113141", // 90-99
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",                               // 100-106
};

} // namespace

int BarcodeWidths::TotalModules() const
{
    int modules = 0;
    // Only the first count entries are filled, so the unused tail of the array is never added in.
    for (int i = 0; i < count; ++i)
        modules += widths[static_cast<std::size_t>(i)];
    return modules;
}

const char *Code128Pattern(int value)
{
    // An out-of-range value gives an empty pattern, so Code128Widths appends nothing for it rather
    // than reading past the table.
    return value >= 0 && value <= Code128Stop ? Patterns[value] : "";
}

std::string Code128Refusal(const std::string &text)
{
    // The length is checked before the characters, so an overlong text is refused for its length
    // even when it also holds characters outside code set B.
    if (text.size() > Code128MaxDataLength)
        return "data text of " + std::to_string(text.size()) + " characters is longer than " +
               std::to_string(Code128MaxDataLength);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Reading the byte as unsigned makes bytes 128 to 255 (such as UTF-8 sequences) show up as
        // large codes and fail the test below, instead of going negative.
        const auto code = static_cast<unsigned char>(text[i]);
        if (code < 32 || code > 127)
            return "character code " + std::to_string(code) + " at position " + std::to_string(i) +
                   " is not in code set B";
    }
    return {};
}

std::vector<std::uint8_t> Code128Values(const std::string &text)
{
    if (!Code128Refusal(text).empty())
        return {};
    std::vector<std::uint8_t> values;
    // The four extra places are for Start B, FNC3, the check value and Stop, which is also where
    // Code128MaxDataLength gets its four.
    values.reserve(text.size() + 4);
    values.push_back(Code128StartB);
    values.push_back(Code128Fnc3);
    for (const char character : text)
        values.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(character) - 32));
    // The check value weighs every value after the start by its position.
    long sum = Code128StartB;
    for (std::size_t position = 1; position < values.size(); ++position)
        sum += static_cast<long>(values[position]) * static_cast<long>(position);
    // For the text "A" the values are 104, 96, 33, so sum = 104 + 96×1 + 33×2 = 266 and the check
    // value is 266 % 103 = 60.
    values.push_back(static_cast<std::uint8_t>(sum % 103));
    values.push_back(Code128Stop);
    return values;
}

BarcodeWidths EncodeCode128(const std::string &text)
{
    const std::vector<std::uint8_t> values = Code128Values(text);
    if (values.empty())
        return {};
    return Code128Widths(values.data(), static_cast<int>(values.size()));
}

BarcodeWidths Code128Widths(const std::uint8_t *values, int count)
{
    BarcodeWidths result;
    // Widths past the 1000th are dropped silently; the longest accepted text needs only 1 + 6×99 +
    // 7 + 1 = 603 of them.
    auto append = [&result](std::uint8_t width) {
        if (static_cast<std::size_t>(result.count) < result.widths.size())
            result.widths[static_cast<std::size_t>(result.count++)] = width;
    };
    append(Code128QuietZone);
    for (int i = 0; i < count; ++i)
        for (const char *digit = Code128Pattern(values[i]); *digit; ++digit)
            append(static_cast<std::uint8_t>(*digit - '0'));
    append(Code128QuietZone);
    return result;
}
