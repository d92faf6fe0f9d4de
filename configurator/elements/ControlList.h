#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class BaseClass;
class Combo;

// The element list: every setting element in style-sheet order. It owns the
// elements and frees them last to first, so items go before the block that
// holds their controls, and blocks before their page.
class ControlList {
public:
    ControlList() = default;
    ControlList(const ControlList &) = delete;
    ControlList &operator=(const ControlList &) = delete;
    ~ControlList();

    void Add(BaseClass *element);
    int Count() const { return static_cast<int>(elements.size()); }
    BaseClass *Items(int index) const { return elements[static_cast<std::size_t>(index)]; }
    const std::vector<BaseClass *> &Elements() const { return elements; }

    // The first combo whose name equals the text exactly, or none. The
    // combos are indexed by name as the search reaches them, so that a
    // sheet of many combos is read in linear time; a combo's name is read
    // with its tag line, before any later line can look for it.
    Combo *FindCombo(const std::string &name) const;

    void ResetAllElements();

private:
    std::vector<BaseClass *> elements;
    mutable std::unordered_map<std::string, Combo *> combosByName;
    mutable std::size_t combosIndexedUpTo = 0;
};

// The one element list, created at the first activation of the main window.
extern ControlList *ElementList;
