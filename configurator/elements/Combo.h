#pragma once

#include "elements/BaseClass.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <vector>

class ComboItem;

// A setting whose value is chosen from a list of named entries, each a
// ComboItem. Its caption stands in a label to the left of the list.
class Combo : public BaseClass {
public:
    Combo(QWidget *owner, QWidget *parent, int left, int top, int height);
    ~Combo() override;

    // Appends the entry and takes the item; entry 0 is selected afterwards.
    void AddItem(ComboItem *item);

    void SetParam(const std::string &text) override;
    // A combo without entries has no value: -1, and its parameter number
    // reads -1 until it gets an entry, which keeps it out of the image.
    int GetValue() override;
    void SetValue(int value) override;
    void SetEnabled(bool enabled) override;
    void SetCaption(const std::string &text) override;
    std::string GetCaption() override;
    std::string GetPrintText() override;
    void SetHelp(const std::string &text) override;
    void SetName(const std::string &text) override;

    const std::string &GetName() const { return name; }
    int ItemCount() const { return static_cast<int>(items.size()); }
    ComboItem *Item(int entry) const { return items[static_cast<std::size_t>(entry)].get(); }
    // The item of the selected entry, or none.
    ComboItem *SelectedItem() const;
    // Selects the entry directly; the user's change handler does not run.
    void SelectEntry(int entry);
    QComboBox *GetListControl() const { return listControl; }
    QLabel *GetLabel() const { return captionLabel; }

private:
    std::string caption;
    std::string name;
    // The parameter number as read; the base field shows it only while the
    // combo has an entry.
    int readParam = -1;
    QPointer<QComboBox> listControl;
    QPointer<QLabel> captionLabel;
    // Entry i of the list control shows items[i].
    std::vector<std::unique_ptr<ComboItem>> items;
};
