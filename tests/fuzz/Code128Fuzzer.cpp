// Any text as a programming barcode: refused exactly when code set B or the
// value list cannot hold it, and otherwise widths that read back, symbol by
// symbol, to Start B, FNC3, the text, its check value and Stop.
#include "FuzzCheck.h"

#include "print/core/Code128.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// The symbol patterns as width strings, mapped back to their values. Every
// symbol but Stop is 11 modules with an even number of them in its bars: a
// pattern table that breaks this would draw symbols no reader takes.
std::map<std::string, int> PatternValues()
{
    std::map<std::string, int> values;
    for (int value = 0; value <= Code128Stop; ++value) {
        const std::string pattern = Code128Pattern(value);
        int modules = 0, barModules = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const int width = pattern[i] - '0';
            FUZZ_CHECK(width >= 1 && width <= 4, "a pattern width is 1 to 4 modules");
            modules += width;
            if (i % 2 == 0)
                barModules += width;
        }
        FUZZ_CHECK(pattern.size() == (value == Code128Stop ? 7u : 6u), "six widths a symbol, seven for Stop");
        FUZZ_CHECK(modules == (value == Code128Stop ? 13 : 11), "11 modules a symbol, 13 for Stop");
        FUZZ_CHECK(barModules % 2 == 0, "the bars of a symbol take an even number of modules");
        FUZZ_CHECK(values.emplace(pattern, value).second, "no two values share a pattern");
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::map<std::string, int> patternValues = PatternValues();
    const std::string text(reinterpret_cast<const char *>(data), size);

    bool codeSetB = true;
    for (unsigned char c : text)
        codeSetB = codeSetB && c >= 32 && c <= 127;
    const bool fits = codeSetB && text.size() <= 96;
    FUZZ_CHECK(Code128Refusal(text).empty() == fits, "refused exactly when outside code set B or too long");

    const BarcodeWidths widths = EncodeCode128(text);
    if (!fits) {
        FUZZ_CHECK(widths.count == 0, "a refused text has no widths");
        FUZZ_CHECK(Code128Values(text).empty(), "a refused text has no values");
        return 0;
    }

    // 6 widths for each value up to the check value, 7 for Stop, the two
    // quiet zones.
    const int symbols = static_cast<int>(text.size()) + 3;
    FUZZ_CHECK(widths.count == 6 * symbols + 7 + 2, "6n + 27 elements");
    FUZZ_CHECK(widths.widths[0] == Code128QuietZone && widths.widths[widths.count - 1] == Code128QuietZone,
               "quiet zones on both sides");
    FUZZ_CHECK(widths.TotalModules() == 11 * static_cast<int>(text.size()) + 86, "11n + 86 modules");

    std::vector<int> values;
    for (int symbol = 0; symbol <= symbols; ++symbol) {
        const int first = 1 + 6 * symbol;
        const int length = symbol == symbols ? 7 : 6;
        std::string pattern;
        for (int i = first; i < first + length; ++i)
            pattern += static_cast<char>('0' + widths.widths[i]);
        const auto found = patternValues.find(pattern);
        FUZZ_CHECK(found != patternValues.end(), "every symbol reads as a code value");
        values.push_back(found->second);
    }

    FUZZ_CHECK(values.front() == Code128StartB && values[1] == Code128Fnc3, "Start B, then FNC3");
    FUZZ_CHECK(values.back() == Code128Stop, "Stop at the end");
    long sum = values[0];
    for (std::size_t i = 0; i < text.size(); ++i)
        FUZZ_CHECK(values[i + 2] == static_cast<unsigned char>(text[i]) - 32, "each character its code - 32");
    for (std::size_t position = 1; position + 2 < values.size(); ++position)
        sum += static_cast<long>(values[position]) * static_cast<long>(position);
    FUZZ_CHECK(values[values.size() - 2] == sum % 103, "the modulo-103 check value");

    const std::vector<std::uint8_t> listed = Code128Values(text);
    FUZZ_CHECK(listed.size() == values.size() && std::equal(listed.begin(), listed.end(), values.begin()),
               "the value list is what the widths read back to");
    return 0;
}
