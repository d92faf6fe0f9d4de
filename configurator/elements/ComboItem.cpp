/*
 * Reads one combo entry's attributes from the token list and attaches the entry to the combo that
 * the global element list finds under its combo name. Unknown attribute names are ignored, and a
 * repeated one keeps its last value.
 */
#include "elements/ComboItem.h"

#include "elements/Combo.h"
#include "elements/ControlList.h"
#include "elements/core/ParseNumber.h"
#include "stylesheet/core/TokenList.h"

ComboItem::ComboItem()
{
    typeName = "comboitem";
}

void ComboItem::LoadAttributes(TokenList *tokens)
{
    AttributeList attributes;
    if (tokens)
        tokens->ReadAttributes(attributes);
    for (const NameValuePair &pair : attributes) {
        if (pair.name == "item")
            itemText = pair.value;
        else if (pair.name == "index")
            SetIndex(pair.value);
        else if (pair.name == "combo")
            comboName = pair.value;
        else if (pair.name == "print")
            SetPrint(pair.value);
    }
    // The lookup waits until every attribute is read, so the combo attribute may come in any
    // position.
    Combo *found = ElementList ? ElementList->FindCombo(comboName) : nullptr;
    if (found) {
        combo = found;
        found->AddItem(this);
    }
}

void ComboItem::SetIndex(const std::string &text)
{
    ParseNumber(text, index);
}
