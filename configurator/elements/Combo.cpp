#include "elements/Combo.h"

#include "elements/ComboItem.h"
#include "elements/core/ParseNumber.h"
#include "platform/Win1252.h"
#include "state/ChangeFlags.h"

#include <QComboBox>
#include <QLabel>

Combo::Combo(QWidget *, QWidget *parent, int left, int top, int height)
{
    captionLabel = new QLabel(parent);
    captionLabel->setTextFormat(Qt::PlainText);
    captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    captionLabel->setGeometry(left, top, 10, height);
    captionLabel->show();
    listControl = new QComboBox(parent);
    listControl->setEditable(false);
    listControl->setGeometry(left + captionLabel->width(), top, 100, height - 1);
    listControl->show();
    // The caption names the list for a screen reader: a list's own name is
    // its current item, so the label it is the buddy of has to say what it
    // sets.
    captionLabel->setBuddy(listControl);
    // Only the user's choice changes the settings; the program's selections
    // (a value applied, a reset) raise no change event.
    QObject::connect(listControl, &QComboBox::activated, [](int) { SettingsModified = true; });
    typeName = "combo";
}

Combo::~Combo()
{
    delete listControl;
    delete captionLabel;
}

void Combo::AddItem(ComboItem *item)
{
    items.emplace_back(item);
    paramNumber = readParam;
    if (listControl) {
        listControl->addItem(FromAnsi(item->GetItemText()));
        SelectEntry(0);
    }
}

void Combo::SetParam(const std::string &text)
{
    ParseNumber(text, readParam);
    paramNumber = items.empty() ? -1 : readParam;
}

ComboItem *Combo::SelectedItem() const
{
    if (!listControl)
        return nullptr;
    const int entry = listControl->currentIndex();
    if (entry < 0 || entry >= ItemCount())
        return nullptr;
    return Item(entry);
}

void Combo::SelectEntry(int entry)
{
    if (listControl && entry >= 0 && entry < ItemCount())
        listControl->setCurrentIndex(entry);
}

int Combo::GetValue()
{
    const ComboItem *item = SelectedItem();
    return item ? item->GetIndex() : -1;
}

void Combo::SetValue(int value)
{
    for (int entry = 0; entry < ItemCount(); ++entry) {
        if (Item(entry)->GetIndex() == value) {
            SelectEntry(entry);
            return;
        }
    }
}

void Combo::SetEnabled(bool enabled)
{
    enabledFlag = enabled;
    if (listControl)
        listControl->setEnabled(enabled);
}

void Combo::SetCaption(const std::string &text)
{
    caption = text;
    if (!captionLabel || !listControl)
        return;
    captionLabel->resize(TextWidth(captionLabel, text), captionLabel->height());
    // Beside its buddy a label takes an ampersand for a mnemonic; the
    // caption shows as the style sheet writes it.
    captionLabel->setText(FromAnsi(text).replace('&', "&&"));
    listControl->move(captionLabel->x() + captionLabel->width() + 5, listControl->y());
}

std::string Combo::GetCaption()
{
    return caption;
}

std::string Combo::GetPrintText()
{
    const ComboItem *item = SelectedItem();
    if (!item)
        return {};
    return ApplyPrintTemplate(item->GetPrint(), item->GetIndex() & 0xFFF);
}

void Combo::SetHelp(const std::string &text)
{
    if (captionLabel)
        captionLabel->setToolTip(FromAnsi(text));
    if (listControl)
        listControl->setToolTip(FromAnsi(text));
}

void Combo::SetName(const std::string &text)
{
    name = text;
}
