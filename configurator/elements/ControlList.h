#pragma once

#include <string>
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

    // The first combo whose name equals the text exactly, or none.
    Combo *FindCombo(const std::string &name) const;

    void ResetAllElements();

private:
    std::vector<BaseClass *> elements;
};

// The one element list, created at the first activation of the main window.
extern ControlList *ElementList;
