/*
 * Implements the global element list: its ownership, a name index of combos that FindCombo builds
 * lazily, and the reset to defaults. FindCombo extends the index only over elements added since
 * its last call, so across all lookups each element is scanned once.
 */
#include "elements/ControlList.h"

#include "elements/BaseClass.h"
#include "elements/Combo.h"
#include "elements/RadioButton.h"

ControlList *ElementList = nullptr;

ControlList::~ControlList()
{
    for (auto element = elements.rbegin(); element != elements.rend(); ++element)
        delete *element;
}

void ControlList::Add(BaseClass *element)
{
    elements.push_back(element);
}

Combo *ControlList::FindCombo(const std::string &name) const
{
    // A combo's name is taken when the scan passes it, so renaming a combo after that leaves it
    // under its old name.
    for (; combosIndexedUpTo < elements.size(); ++combosIndexedUpTo) {
        BaseClass *element = elements[combosIndexedUpTo];
        if (element->GetType() != "combo")
            continue;
        // The first of equal names is the one found.
        if (auto *combo = dynamic_cast<Combo *>(element))
            combosByName.emplace(combo->GetName(), combo);
    }
    const auto found = combosByName.find(name);
    return found == combosByName.end() ? nullptr : found->second;
}

void ControlList::ResetAllElements()
{
    for (std::size_t position = 0; position < elements.size(); ++position) {
        BaseClass *element = elements[position];
        const std::string type = element->GetType();
        // SelectEntry(0) does nothing for a combo that has no entries.
        if (type == "combo") {
            if (auto *combo = dynamic_cast<Combo *>(element))
                combo->SelectEntry(0);
        } else if (type == "radio") {
            // The first button of every run is the default; checking it
            // clears the rest of its group.
            if (position > 0 && elements[position - 1]->GetType() != "radio")
                if (auto *radio = dynamic_cast<RadioButton *>(element))
                    radio->Check();
        } else {
            // Every other type, pages and labels included, gets its own SetDefault.
            element->SetDefault();
        }
    }
}
