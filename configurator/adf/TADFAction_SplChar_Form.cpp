/*
 * A table of RowCount labels, one per special character, from which one row is chosen. A click on
 * a row, or LabelClick, stores that row's zero-based code in SpecialCharChoice and repaints the
 * rows. OK copies the code into the action dialog's special-character combo when that dialog's
 * current action is Send up to or Move to, and then accepts. Creation and every non-spontaneous
 * showing start with row 1 chosen. An event filter on every child sends Enter and Esc to
 * FormKeyPress and turns left-button releases and double clicks on row labels into LabelClick and
 * LabelDblClick.
 */
#include "adf/TADFAction_SplChar_Form.h"

#include "adf/TADFAction.h"
#include "adf/core/ADFActionText.h"
#include "platform/FormKeys.h"
#include "platform/HelpWindow.h"

#include "ui_TADFAction.h"
#include "ui_TADFAction_SplChar_Form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

TADFAction_SplChar_Form *ADFAction_SplChar_Form = nullptr;
// Kept between showings, though each showing resets it to 0 by choosing row 1.
int SpecialCharChoice = 0;

namespace {

constexpr int HelpContext = 90;

// The chosen row has the heading's colour; the others stay striped.
const QColor ChosenColour(161, 180, 199);
const QColor OddRowColour(198, 255, 255);
const QColor EvenRowColour(Qt::white);

void Paint(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace

TADFAction_SplChar_Form::TADFAction_SplChar_Form(QWidget *parent) : QDialog(parent), ui(new Ui::TADFAction_SplChar_Form)
{
    ui->setupUi(this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(size());
    Paint(ui->Panel1, ChosenColour);
    ui->Panel1->setTextFormat(Qt::PlainText);

    for (int row = 1; row <= RowCount; ++row) {
        // Found by object name, so rows[k] holds the label named Label(k + 1).
        rows[row - 1] = findChild<QLabel *>(QStringLiteral("Label%1").arg(row));
        // "<EM>" and "<SUB>" would otherwise be read as markup.
        rows[row - 1]->setTextFormat(Qt::PlainText);
        rows[row - 1]->setCursor(Qt::PointingHandCursor);
    }
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TADFAction_SplChar_Form::OKToolButtonClick);
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TADFAction_SplChar_Form::CancelToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TADFAction_SplChar_Form::HelpToolButtonClick);
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });

    // Key preview, and the rows' clicks.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    FormCreate();
}

TADFAction_SplChar_Form::~TADFAction_SplChar_Form()
{
    delete ui;
}

QLabel *TADFAction_SplChar_Form::RowLabel(int row) const
{
    // Null for any row outside 1 to RowCount.
    return row >= 1 && row <= RowCount ? rows[row - 1] : nullptr;
}

void TADFAction_SplChar_Form::FormCreate()
{
    LabelClick(1);
}

void TADFAction_SplChar_Form::FormActivate()
{
    LabelClick(1);
}

void TADFAction_SplChar_Form::LabelClick(int row)
{
    if (row < 1 || row > RowCount)
        return;
    // Row 1 gives code 0, and row 33 gives code 32.
    SpecialCharChoice = row - 1;
    // Choosing row 3, for example, paints row 1 in the odd colour, row 2 white and row 3 in the
    // chosen colour.
    for (int other = 1; other <= RowCount; ++other)
        Paint(rows[other - 1], other == row ? ChosenColour : other % 2 ? OddRowColour : EvenRowColour);
}

void TADFAction_SplChar_Form::LabelDblClick(int row)
{
    LabelClick(row);
    OKToolButtonClick();
}

void TADFAction_SplChar_Form::OKToolButtonClick()
{
    // Only the two actions that offer a special character take the choice.
    if (ADFAction) {
        const int action = ADFAction->ui->ADFActionList->currentRow();
        // The combo index is set to the code itself.
        if (action == ADFKind::SendUpTo || action == ADFKind::MoveTo)
            ADFAction->ui->ADFActionComboSpecialChar->setCurrentIndex(SpecialCharChoice);
    }
    accept();
}

void TADFAction_SplChar_Form::CancelToolButtonClick()
{
    reject();
}

void TADFAction_SplChar_Form::HelpToolButtonClick()
{
    Platform::ShowHelpContext(HelpContext);
}

void TADFAction_SplChar_Form::FormKeyPress(int key)
{
    if (key == Platform::FormKeyEnter)
        OKToolButtonClick();
    else if (key == Platform::FormKeyEscape)
        reject();
}

void TADFAction_SplChar_Form::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void TADFAction_SplChar_Form::keyPressEvent(QKeyEvent *event)
{
    if (const int key = Platform::FormKeyOf(*event))
        FormKeyPress(key);
    else
        QDialog::keyPressEvent(event);
}

bool TADFAction_SplChar_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        if (const int key = Platform::FormKeyOf(static_cast<const QKeyEvent &>(*event))) {
            FormKeyPress(key);
            return true;
        }
    }
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    // Qt delivers press, release, double click, release, so a double click has already chosen its
    // row through the first release before LabelDblClick confirms it.
    if ((release || doubleClick) && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int row = 1; row <= RowCount; ++row) {
            if (watched != rows[row - 1])
                continue;
            // A click counts where the button comes up over the row.
            if (release && !rows[row - 1]->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                return false;
            if (release)
                LabelClick(row);
            else
                LabelDblClick(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
