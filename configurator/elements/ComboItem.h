#pragma once

#include "elements/BaseClass.h"

class Combo;

// One entry of a combo: the text shown, the value it stands for and its own
// print template. It has no control; it belongs to the combo it joins.
class ComboItem : public BaseClass {
public:
    ComboItem();

    // Reads the entry's attributes and joins the combo that they name. The
    // combo then owns the item; when no combo has that name the item joins
    // none (GetCombo gives none) and stays its creator's.
    void LoadAttributes(TokenList *tokens) override;
    void SetIndex(const std::string &text) override;

    const std::string &GetComboName() const { return comboName; }
    const std::string &GetItemText() const { return itemText; }
    int GetIndex() const { return index; }
    Combo *GetCombo() const { return combo; }

private:
    std::string comboName;
    int index = -1;
    std::string itemText;
    Combo *combo = nullptr;
};
