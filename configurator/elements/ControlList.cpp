#include "elements/ControlList.h"

#include "elements/BaseClass.h"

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

Combo *ControlList::FindCombo(const std::string &) const
{
    return nullptr;
}

void ControlList::ResetAllElements()
{
    for (BaseClass *element : elements)
        element->SetDefault();
}
