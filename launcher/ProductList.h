#pragma once

#include <string>
#include <vector>

// The product list "Wrapper.wdf": one product a line, "display name|argument|
// program code", and directive lines that begin with "%".

struct ProductEntry {
    std::string displayName;
    std::string argument;
    std::string programCode;

    bool operator==(const ProductEntry &) const = default;
};

struct ProductList {
    std::vector<ProductEntry> entries;
    bool hasVersion = false;
    std::string version; // of the last "%VERSION" line
};

// The text's lines: a line ends at CR LF, LF or CR, a NUL ends the text, and
// empty lines are left out.
std::vector<std::string> SplitProductListLines(const std::string &bytes);

// The fields of an entry line, split at each "|"; the text after the last "|"
// is a field only when it is not empty.
std::vector<std::string> SplitProductFields(const std::string &line);

ProductList ParseProductList(const std::string &bytes);
