#include "elements/Block.h"

#include "platform/ScrollBox.h"
#include "platform/Win1252.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

namespace {

const QColor InnerPanelColour(215, 223, 238);
// A clearly darker grey than the style's disabled text, which is nearly the
// body's own colour: thin anti-aliased strokes of it still stand out.
const QColor DisabledCaptionColour(96, 96, 96);

void Paint(QWidget *control, const QColor &colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, colour);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void SetFontWeight(QWidget *control, bool bold)
{
    // Only the style is set here: face and size stay inherited from the
    // page, also when the block is built before its page is on the window.
    QFont font;
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    control->setFont(font);
}

void SetHeightOf(QWidget *control, int height)
{
    if (control)
        control->resize(control->width(), height);
}

void SetWidthOf(QWidget *control, int width)
{
    if (control)
        control->resize(width, control->height());
}

} // namespace

BlockControls MakeBlockControls(QWidget *parent, int left, int top, int width, int height)
{
    const QPalette system = QApplication::palette();
    BlockControls controls;
    // Every panel keeps a panel's usual raised outer bevel. The frame and the
    // title panel add a lowered inner bevel inside it, which together draw as
    // a ridge (a raised box); the inner panel has no inner bevel, so it shows
    // the raised outer one alone.

    controls.frame = new QFrame(parent);
    controls.frame->setGeometry(left, top, width, height);
    controls.frame->setFrameStyle(QFrame::Box | QFrame::Raised);
    Paint(controls.frame, system.color(QPalette::Button));
    controls.frame->show();

    controls.innerPanel = new QFrame(parent);
    controls.innerPanel->setGeometry(left + 5, top + 5, width - 10, height - 10);
    controls.innerPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SetFontWeight(controls.innerPanel, false);
    Paint(controls.innerPanel, InnerPanelColour);
    controls.innerPanel->show();

    controls.titlePanel = new QLabel(parent);
    controls.titlePanel->setGeometry(left + 10, top + 10, width - 20, 25);
    controls.titlePanel->setTextFormat(Qt::PlainText);
    controls.titlePanel->setAlignment(Qt::AlignCenter);
    controls.titlePanel->setFrameStyle(QFrame::Box | QFrame::Raised);
    SetFontWeight(controls.titlePanel, true);
    Paint(controls.titlePanel, system.color(QPalette::ToolTipBase));
    controls.titlePanel->show();

    controls.scrollBox = new ScrollBox(parent);
    controls.scrollBox->setGeometry(left + 10, top + 40, width - 20, height - 50);
    SetFontWeight(controls.scrollBox, false);
    Paint(controls.scrollBox->viewport(), system.color(QPalette::Midlight));
    PaintBlockBody(controls.scrollBox->Client());
    controls.scrollBox->show();
    return controls;
}

void ShowDisabledLegibly(QWidget *control)
{
    QPalette palette = control->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, DisabledCaptionColour);
    control->setPalette(palette);
}

void PaintBlockBody(QWidget *body)
{
    QPalette palette = body->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Midlight));
    body->setPalette(palette);
    // A disabled caption reads as disabled and stays legible on the body.
    // The items placed on the body inherit these colours.
    ShowDisabledLegibly(body);
    body->setAutoFillBackground(true);
}

Block::Block(QWidget *owner, QWidget *parent, int left, int top, int width, int height) : owner(owner), height(height)
{
    const BlockControls controls = MakeBlockControls(parent, left, top, width, height);
    frame = controls.frame;
    innerPanel = controls.innerPanel;
    titlePanel = controls.titlePanel;
    scrollBox = controls.scrollBox;

    typeName = "block";
}

Block::~Block()
{
    delete frame;
    delete innerPanel;
    delete titlePanel;
    delete scrollBox;
}

void Block::SetCaption(const std::string &text)
{
    if (titlePanel)
        titlePanel->setText(FromAnsi(text));
}

std::string Block::GetCaption()
{
    return titlePanel ? ToAnsi(titlePanel->text()) : std::string();
}

void Block::SetHeight(int newHeight)
{
    height = newHeight;
    SetHeightOf(frame, newHeight);
    SetHeightOf(innerPanel, newHeight - 10);
    SetHeightOf(scrollBox, newHeight - 50);
}

void Block::Grow(int amount)
{
    height += amount;
    for (QWidget *control :
         {static_cast<QWidget *>(frame), static_cast<QWidget *>(innerPanel), static_cast<QWidget *>(scrollBox)})
        if (control)
            SetHeightOf(control, control->height() + amount);
}

void Block::Widen()
{
    // The two columns overlap by two pixels, so a frame that spans both is
    // 2w - 2 wide; the other controls keep their margins to it.
    if (frame)
        SetWidthOf(frame, 2 * frame->width() - 2);
    if (innerPanel)
        SetWidthOf(innerPanel, 2 * innerPanel->width() + 8);
    if (titlePanel)
        SetWidthOf(titlePanel, 2 * titlePanel->width() + 18);
    if (scrollBox)
        SetWidthOf(scrollBox, 2 * scrollBox->width() + 18);
}

int Block::GetTop() const
{
    return frame ? frame->y() : 0;
}

int Block::GetLeft() const
{
    return frame ? frame->x() : 0;
}
