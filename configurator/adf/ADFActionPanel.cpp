#include "adf/ADFActionPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A panel as a reader presents it: a button whose name says the position
// and the action, with the press and show-menu actions besides the focus.
class ActionPanelAccessible : public QAccessibleWidget {
public:
    explicit ActionPanelAccessible(ADFActionPanel *panel) : QAccessibleWidget(panel, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return Panel()->SpokenName();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            Panel()->PressAsClick();
        else if (actionName == showMenuAction())
            Panel()->PressForMenu();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    ADFActionPanel *Panel() const { return static_cast<ADFActionPanel *>(widget()); }
};

QAccessibleInterface *ActionPanelAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ADFActionPanel"))
        if (auto *panel = qobject_cast<ADFActionPanel *>(object))
            return new ActionPanelAccessible(panel);
    return nullptr;
}

} // namespace

ADFActionPanel::ADFActionPanel(int position, QWidget *parent) : QLabel(parent), position(position)
{
    // Qt keeps the factories for the life of the program; one is enough.
    static const bool factoryInstalled = (QAccessible::installFactory(ActionPanelAccessibleFactory), true);
    (void)factoryInstalled;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
}

QString ADFActionPanel::SpokenName() const
{
    // The caption begins with the position and a point ("3." or "3. ").
    QString action = text().simplified();
    const QString prefix = QString::number(position) + '.';
    if (action.startsWith(prefix))
        action = action.mid(prefix.size()).trimmed();
    if (action.isEmpty())
        return QString("Action %1 empty").arg(position);
    return QString("Action %1: %2").arg(position).arg(action);
}

void ADFActionPanel::PressAsClick()
{
    // As a left click: the press selects the action, the click opens the
    // action dialog.
    if (onPress)
        onPress(false, mapToGlobal(rect().center()));
    if (onClick)
        onClick();
}

void ADFActionPanel::PressForMenu()
{
    // The menu opens under the panel's left end, as a right press there
    // would show it.
    if (onPress)
        onPress(true, mapToGlobal(QPoint(0, height())));
}

void ADFActionPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (onMove)
        onMove();
    event->accept();
}

void ADFActionPanel::mousePressEvent(QMouseEvent *event)
{
    if (onPress)
        onPress(event->button() == Qt::RightButton, event->globalPosition().toPoint());
    event->accept();
}

void ADFActionPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a left press and release on the same panel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
    event->accept();
}

void ADFActionPanel::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (modifiers == Qt::NoModifier) {
            PressAsClick();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Menu:
        PressForMenu();
        event->accept();
        return;
    case Qt::Key_F10:
        if (modifiers == Qt::ShiftModifier) {
            PressForMenu();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void ADFActionPanel::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    update();
}

void ADFActionPanel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    update();
}

void ADFActionPanel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A dotted frame in the text colour inside the raised edge, drawn
    // whatever the style does about focus.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}
