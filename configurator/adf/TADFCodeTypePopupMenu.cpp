#include "adf/TADFCodeTypePopupMenu.h"

#include "ui_TADFCodeTypePopupMenu.h"

#include "adf/core/ADFRuleNames.h"
#include "adf/core/ADFRuleStore.h"
#include "platform/FormKeys.h"
#include "platform/HelpWindow.h"
#include "state/DisabledCodeTypes.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

TADFCodeTypePopupMenu *ADFCodeTypePopupMenu = nullptr;
CodeTypeDialogStateRecord CodeTypeDialogState;

// In the order of the rule's code-type fields; -1: no parameter disables it.
const std::array<int, 43> ADFCodeTypeParams = {
    15, 0,  7,  8,   5,   -1, 6,  9,  1,  2,  4,  3,   10, 88, 11, 14,  12,  83,  13,  85,  87,  89,
    90, 92, 91, 290, 291, 93, -1, 84, -1, 86, 38, 227, 36, 37, -1, 326, 339, 338, 340, 341, 344,
};

namespace {

constexpr int HelpContextCodeTypes = 36;

void SetColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A code type the style sheet disables cannot be ticked, yet its name stays
// readable: a dark grey that keeps about 6.5:1 on the panel's light blue
// (the style's own disabled grey is nearly that blue), leaving room for the
// lighter edges of thin italic strokes, and in italics, so that it still
// reads apart from the black names of the code types on offer.
const QColor DisabledCodeTypeColour(64, 64, 64);

void ShowDisabledCodeTypesLegibly(QWidget *panel)
{
    QPalette palette = panel->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, DisabledCodeTypeColour);
    panel->setPalette(palette);
}

void SetCaptionStyle(QCheckBox &box)
{
    QFont font = box.font();
    font.setItalic(!box.isEnabled());
    box.setFont(font);
}

// Keeps a box's caption in italics exactly while the box is disabled.
class DisabledCaptionStyle : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            if (auto *box = qobject_cast<QCheckBox *>(watched))
                SetCaptionStyle(*box);
        return false;
    }
};

bool AlwaysDisabledRow(int index)
{
    // IATA, ISBT 128 Concatenated and Composite Code.
    return index == 5 || index == 30 || index == 36;
}

// The width at which the style draws the box's whole caption beside its
// check mark, with room for the focus frame round the caption.
int CaptionFitWidth(const QCheckBox &box)
{
    constexpr int FocusFrame = 2;
    QStyleOptionButton option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.text = box.text();
    const QRect caption = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    // A disabled box shows its caption in italics, which may run wider.
    QFont italic = box.font();
    italic.setItalic(true);
    const int text =
        std::max(box.fontMetrics().horizontalAdvance(box.text()), QFontMetrics(italic).horizontalAdvance(box.text()));
    return box.width() - caption.width() + text + FocusFrame;
}

} // namespace

TADFCodeTypePopupMenu::TADFCodeTypePopupMenu(QWidget *parent) : QDialog(parent), ui(new Ui::TADFCodeTypePopupMenu)
{
    ui->setupUi(this);
    // The form's font is 11 pixels high, its heading 13.
    QFont font("Arial");
    font.setPixelSize(11);
    setFont(font);
    font.setPixelSize(13);
    font.setBold(true);
    ui->Label1->setFont(font);
    ui->Label1->adjustSize();
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(576, 341);
    SetColour(this, QColor(0, 128, 192));
    SetColour(ui->ADFCodeTypeToolBar, QColor(152, 180, 199));
    SetColour(ui->Panel1, QColor(255, 255, 225));
    SetColour(ui->Panel2, QColor(164, 209, 255));
    ShowDisabledCodeTypesLegibly(ui->Panel2);
    ui->OKToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->HelpToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ui->CancelToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    boxes = {ui->ADFPdf,         ui->ADFCode39,      ui->ADFCodabar,     ui->ADFCode128,    ui->ADFDiscrete,
             ui->ADFIata,        ui->ADFInterleaved, ui->ADFCode93,      ui->ADFUpcA,       ui->ADFUpcE,
             ui->ADFEan8,        ui->ADFEan13,       ui->ADFCode11,      ui->ADFCode49,     ui->ADFMSI,
             ui->ADFEan128,      ui->ADFUpcE1,       ui->ADFBookland,    ui->ADFTrioptic,   ui->ADFCouponCode,
             ui->ADFCueCode,     ui->ADFUSPostal,    ui->ADFUSPlanet,    ui->ADFCanadian,   ui->ADFUKPostal,
             ui->ADFJapanese,    ui->ADFAustralian,  ui->ADFSignature,   ui->ADFMacro,      ui->ADFIsbt128,
             ui->ADFIsbt128Con,  ui->ADFCode32,      ui->ADFMaxicode,    ui->ADFMicro,      ui->ADFDatamat,
             ui->ADFQRcode,      ui->ADFComposite,   ui->ADFDutch,       ui->ADFRssLimited, ui->ADFRss14,
             ui->ADFRssExpanded, ui->ADFCompCCC,     ui->ADFUPCComposite};
    // The boxes were sized for Windows' check mark; beside this style's a
    // caption such as "Canadian Postal" needs a few pixels more than its
    // box, which would cut it off. Such a box takes the width its caption
    // needs, which still ends before the next column.
    auto *captionStyle = new DisabledCaptionStyle(this);
    for (QCheckBox *box : boxes) {
        box->resize(std::max(box->width(), CaptionFitWidth(*box)), box->height());
        SetCaptionStyle(*box);
        box->installEventFilter(captionStyle);
    }
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TADFCodeTypePopupMenu::OKToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TADFCodeTypePopupMenu::HelpToolButtonClick);
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TADFCodeTypePopupMenu::CancelToolButtonClick);
    FormCreate();
}

TADFCodeTypePopupMenu::~TADFCodeTypePopupMenu()
{
    delete ui;
}

QCheckBox *TADFCodeTypePopupMenu::CodeTypeBox(int index) const
{
    return index >= 0 && index < ADFCodeTypeCount ? boxes[static_cast<std::size_t>(index)] : nullptr;
}

void TADFCodeTypePopupMenu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormCreate();
}

void TADFCodeTypePopupMenu::FormCreate()
{
    CodeTypeDialogState.SelectedCount = 0;
    CodeTypeDialogState.Cancelled = false;
    closingByOK = false;
    if (CodeTypeDialogState.FreshSelect)
        for (QCheckBox *box : boxes)
            box->setChecked(false);
    for (int parameter : DisabledCodeTypeParams) {
        for (QCheckBox *box : boxes)
            box->setChecked(false);
        for (int k = 0; k < ADFCodeTypeCount; ++k)
            if (ADFCodeTypeParams[static_cast<std::size_t>(k)] == parameter || AlwaysDisabledRow(k))
                boxes[static_cast<std::size_t>(k)]->setEnabled(false);
    }
    if (!CodeTypeDialogState.LoadFromRule)
        return;
    const int rule = ActiveADFRule + 1;
    if (rule < 1 || rule > ADFRuleCount || rule * ADFFieldsPerRule > ADFStoreUsed())
        return;
    CodeTypeDialogState.PreviousCount = 0;
    for (int k = 0; k < ADFCodeTypeCount; ++k) {
        QCheckBox *box = boxes[static_cast<std::size_t>(k)];
        if (ADFRuleField(rule, ADFFieldFirstCodeType + k) == ADFCodeTypeNames[static_cast<std::size_t>(k)]) {
            box->setChecked(true);
            ++CodeTypeDialogState.PreviousCount;
        } else {
            box->setChecked(false);
            if (AlwaysDisabledRow(k))
                box->setEnabled(false);
        }
    }
    // Bookland EAN takes the focus; when the style sheet disabled it, the
    // first box that can.
    if (ui->ADFBookland->isEnabled())
        ui->ADFBookland->setFocus();
    else
        for (QCheckBox *box : boxes)
            if (box->isEnabled()) {
                box->setFocus();
                break;
            }
}

void TADFCodeTypePopupMenu::OKToolButtonClick()
{
    CodeTypeDialogState.SelectedCount = 0;
    const int rule = ActiveADFRule + 1;
    if (CodeTypeDialogState.LoadFromRule && rule >= 1 && rule <= ADFRuleCount &&
        rule * ADFFieldsPerRule <= ADFStoreUsed()) {
        for (int k = 0; k < ADFCodeTypeCount; ++k) {
            std::string &field = ADFRuleField(rule, ADFFieldFirstCodeType + k);
            if (boxes[static_cast<std::size_t>(k)]->isChecked()) {
                field = ADFCodeTypeNames[static_cast<std::size_t>(k)];
                ++CodeTypeDialogState.SelectedCount;
            } else {
                field.clear();
            }
        }
    }
    CodeTypeDialogState.LoadFromRule = false;
    closingByOK = true;
    accept();
}

void TADFCodeTypePopupMenu::CancelToolButtonClick()
{
    CodeTypeDialogState.Cancelled = true;
    reject();
}

void TADFCodeTypePopupMenu::HelpToolButtonClick()
{
    Platform::ShowHelpContext(HelpContextCodeTypes);
}

void TADFCodeTypePopupMenu::FormKeyPress(int key)
{
    if (key == Platform::FormKeyEnter)
        OKToolButtonClick();
    else if (key == Platform::FormKeyEscape)
        CancelToolButtonClick();
}

void TADFCodeTypePopupMenu::keyPressEvent(QKeyEvent *event)
{
    if (const int key = Platform::FormKeyOf(*event))
        FormKeyPress(key);
    else
        QDialog::keyPressEvent(event);
}

void TADFCodeTypePopupMenu::done(int result)
{
    // However the dialog is closed, only OK writes the rule; every other way
    // out counts as Cancel.
    if (!closingByOK)
        CodeTypeDialogState.Cancelled = true;
    closingByOK = false;
    QDialog::done(result);
}
