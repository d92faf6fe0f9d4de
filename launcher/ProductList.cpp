/*
 * Parses the launcher's product list. The bytes are split into non-empty lines. Lines starting
 * with "%" are directives, of which only %VERSION is kept. Every other line is split at bars into
 * an entry, and lines with too few fields or an empty name or code are silently dropped.
 */
#include "ProductList.h"

namespace {

const char VersionDirective[] = "%VERSION";
// The version is the up to ten characters that follow the directive.
constexpr std::size_t VersionLength = 10;

} // namespace

std::vector<std::string> SplitProductListLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    // With no NUL, find gives npos and substr keeps the whole text.
    const std::size_t end = bytes.find('\0');
    const std::string text = bytes.substr(0, end);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // A CR directly followed by LF counts as one line end, so "a\r\nb" gives "a" and "b" with
        // no empty line between.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::vector<std::string> SplitProductFields(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find('|', start);
        if (bar == std::string::npos)
            break;
        fields.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < line.size())
        fields.push_back(line.substr(start));
    return fields;
}

ProductList ParseProductList(const std::string &bytes)
{
    ProductList list;
    for (const std::string &line : SplitProductListLines(bytes)) {
        // The splitter leaves out empty lines, so line[0] always exists.
        if (line[0] == '%') {
            if (line.rfind(VersionDirective, 0) == 0) {
                list.hasVersion = true;
                // A later %VERSION line replaces an earlier one. Only the directive's eight
                // characters are skipped, so "%VERSION 1.2" keeps " 1.2" with its blank.
                list.version = line.substr(sizeof VersionDirective - 1, VersionLength);
            }
            continue;
        }
        const std::vector<std::string> fields = SplitProductFields(line);
        // Display name and program code must be there; the argument may be
        // empty, and fields after the third are not used.
        if (fields.size() < 3 || fields[0].empty() || fields[2].empty())
            continue;
        list.entries.push_back({fields[0], fields[1], fields[2]});
    }
    return list;
}
