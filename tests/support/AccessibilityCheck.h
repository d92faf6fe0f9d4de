#pragma once

// What a screen reader finds of a window: its tree of accessible
// interfaces, walked from the window's own as an assistive tool walks it.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Accessibility is off until an assistive tool asks for it; the tests ask.
inline void ActivateAccessibility()
{
    if (!QAccessible::isActive())
        QAccessible::setActive(true);
}

// "OKToolButton (QToolButton)": how a failure names its control.
inline std::string ControlName(const QObject *object)
{
    if (!object)
        return "(no object)";
    const QString name = object->objectName().isEmpty() ? QString("(unnamed)") : object->objectName();
    QString path = name;
    // An unnamed control is found by the named one it sits in.
    if (object->objectName().isEmpty()) {
        for (const QObject *parent = object->parent(); parent; parent = parent->parent()) {
            if (!parent->objectName().isEmpty()) {
                path += " in " + parent->objectName();
                break;
            }
        }
    }
    return (path + " (" + object->metaObject()->className() + ")").toStdString();
}

// The name a screen reader says for the control. On Linux a combo box's
// name is its current item, whatever accessible name it was given, so there
// it is the label that names it: the label whose buddy it is, or the group
// box it sits in.
inline QString SpokenName(QAccessibleInterface *accessible)
{
    if (qobject_cast<QComboBox *>(accessible->object())) {
        for (const auto &[label, relation] : accessible->relations(QAccessible::Label)) {
            if (label && !label->text(QAccessible::Name).isEmpty())
                return label->text(QAccessible::Name);
        }
        return {};
    }
    return accessible->text(QAccessible::Name).trimmed();
}

struct AccessibilityReport {
    // Every object reached from the window's interface.
    QSet<const QObject *> reached;
    // The page tabs reached, by the tab bar that holds them.
    std::vector<std::pair<const QTabBar *, QString>> pageTabs;
    // Controls and menu items without a name or a role, and controls the
    // walk did not reach.
    std::vector<std::string> failures;
    int controlsChecked = 0;
    int menuItemsChecked = 0;
};

// A control a reader presents: every button, including the tool buttons
// that take no focus, and every widget that takes the focus, including one
// that is disabled until some choice enables it. A widget that hands its
// focus to another (a tab widget to its tab bar) is presented by that one.
inline bool Presented(const QWidget *widget)
{
    if (widget->focusProxy())
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || widget->focusPolicy() != Qt::NoFocus;
}

// A name written for the program rather than for a person: one word that
// runs from lower into upper case ("CommunicateToolBar"), as object names
// do. A reader spells it out as one long word.
inline bool IdentifierLike(const QString &name)
{
    static const QRegularExpression identifier("^[A-Za-z][A-Za-z0-9_]*[a-z][A-Z][A-Za-z0-9_]*$");
    return identifier.match(name).hasMatch();
}

inline void CheckNameAndRole(QAccessibleInterface *accessible, const std::string &what,
                             std::vector<std::string> &failures)
{
    const QAccessible::Role role = accessible->role();
    if (role == QAccessible::NoRole || role == QAccessible::Client)
        failures.push_back(what + ": no role");
    const QString name = SpokenName(accessible);
    if (name.isEmpty())
        failures.push_back(what + ": no name");
    else if (accessible->object() && name == accessible->object()->objectName())
        failures.push_back(what + ": named by its object name");
}

// A control that acts when it is clicked without being a button (an action
// panel that opens a dialog): the keyboard reaches it by Tab, and a reader
// finds it with a name and a role and can press it.
inline std::vector<std::string> CheckPressable(QWidget *widget)
{
    ActivateAccessibility();
    std::vector<std::string> failures;
    const std::string what = ControlName(widget);
    if (!(widget->focusPolicy() & Qt::TabFocus))
        failures.push_back(what + ": not reached by Tab");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible) {
        failures.push_back(what + ": no accessible interface");
        return failures;
    }
    CheckNameAndRole(accessible, what, failures);
    if (!accessible->state().focusable)
        failures.push_back(what + ": not focusable for a reader");
    QAccessibleActionInterface *actions = accessible->actionInterface();
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        failures.push_back(what + ": a reader cannot press it");
    return failures;
}

// Walks the tree below the interface; menu items are checked where they are
// met, focusable controls afterwards from the widget tree, so that one the
// walk never reaches is reported as such.
inline void WalkAccessible(QAccessibleInterface *accessible, AccessibilityReport &report, int depth = 0)
{
    if (!accessible || !accessible->isValid() || depth > 200)
        return;
    if (QObject *object = accessible->object())
        report.reached.insert(object);
    const QAccessible::Role role = accessible->role();
    if (role == QAccessible::PageTab) {
        QAccessibleInterface *parent = accessible->parent();
        if (parent && qobject_cast<QTabBar *>(parent->object()))
            report.pageTabs.emplace_back(static_cast<QTabBar *>(parent->object()), accessible->text(QAccessible::Name));
    }
    if (role == QAccessible::MenuItem || role == QAccessible::ButtonMenu) {
        QAccessibleInterface *parent = accessible->parent();
        const std::string holder = parent ? ControlName(parent->object()) : std::string("(no menu)");
        CheckNameAndRole(accessible, "menu item of " + holder, report.failures);
        ++report.menuItemsChecked;
    }
    for (int index = 0; index < accessible->childCount(); ++index)
        WalkAccessible(accessible->child(index), report, depth + 1);
}

// Where a reader tells a control's name apart from the others: the
// innermost titled box it sits in (a reader says the box's title on the way
// in), else the page of a tab widget, else the window.
inline const QWidget *NameScopeOf(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *child = widget; child && child != window; child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        if (const auto *box = qobject_cast<const QGroupBox *>(parent); box && !box->title().isEmpty())
            return box;
        if (parent && qobject_cast<const QStackedWidget *>(parent) &&
            qobject_cast<const QTabWidget *>(parent->parent()))
            return child;
    }
    return window;
}

// Walks the window's tree and checks every control it presents, hidden
// pages included, and every item of its menus.
inline AccessibilityReport CheckWindowAccessibility(QWidget *window)
{
    ActivateAccessibility();
    AccessibilityReport report;
    WalkAccessible(QAccessible::queryAccessibleInterface(window), report);
    QMap<std::pair<const QObject *, QString>, const QWidget *> namedLists;
    QMap<std::pair<const QWidget *, QString>, const QWidget *> namedButtons;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // A name given on purpose is for a person, also on a control that
        // is only a container (a tool bar).
        if (widget->window() == window && IdentifierLike(widget->accessibleName()))
            report.failures.push_back(ControlName(widget) + ": named \"" + widget->accessibleName().toStdString() +
                                      "\", an identifier");
        // Pop-up menus and other windows of their own are checked as such; a
        // control hidden on purpose (the tool bar's overflow button while
        // all fits) is presented by nobody.
        if (widget->window() != window || widget->isHidden())
            continue;
        if (!Presented(widget)) {
            // A reader still stops at a widget that hands its focus on (a
            // tab widget to its tab bar) and says what it is called.
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            if (accessible && accessible->state().focusable && SpokenName(accessible).isEmpty())
                report.failures.push_back(ControlName(widget) + ": focusable, no name");
            continue;
        }
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible) {
            report.failures.push_back(ControlName(widget) + ": no accessible interface");
            continue;
        }
        if (!report.reached.contains(widget))
            report.failures.push_back(ControlName(widget) + ": not reached from the window");
        CheckNameAndRole(accessible, ControlName(widget), report.failures);
        ++report.controlsChecked;
        // Lists side by side in one box are told apart by their own
        // labels; the box's title alone names them all alike.
        if (qobject_cast<QComboBox *>(widget)) {
            const QString name = SpokenName(accessible);
            const auto key = std::make_pair(static_cast<const QObject *>(widget->parentWidget()), name);
            if (!name.isEmpty() && namedLists.contains(key))
                report.failures.push_back(ControlName(widget) + ": named \"" + name.toStdString() + "\" as " +
                                          ControlName(namedLists.value(key)) + " is");
            namedLists.insert(key, widget);
        }
        // A reader tells the buttons of a page or a box by their names
        // alone: of two arrows both called "Up" nobody knows which steps
        // what.
        if (qobject_cast<QAbstractButton *>(widget)) {
            const QString name = SpokenName(accessible);
            // An arrow called "Up" or "Down" says which way it steps but
            // not what: even alone on its page it leaves the reader to guess.
            if (name.compare("Up", Qt::CaseInsensitive) == 0 || name.compare("Down", Qt::CaseInsensitive) == 0)
                report.failures.push_back(ControlName(widget) + ": named \"" + name.toStdString() +
                                          "\", not what it steps");
            const auto key = std::make_pair(NameScopeOf(widget, window), name);
            if (!name.isEmpty() && namedButtons.contains(key))
                report.failures.push_back(ControlName(widget) + ": named \"" + name.toStdString() + "\" as " +
                                          ControlName(namedButtons.value(key)) + " is, in the same place");
            namedButtons.insert(key, widget);
        }
    }
    return report;
}

// The page tabs of the tab widget that the walk reached, in the bar's order.
inline QStringList ReachedPageTabs(const AccessibilityReport &report, const QTabWidget *pages)
{
    QStringList names;
    for (const auto &[bar, name] : report.pageTabs)
        if (bar == pages->tabBar())
            names << name;
    return names;
}

// A tab text as a reader says it: without its accelerator marker.
inline QString SpokenTabText(const QTabWidget *pages, int index)
{
    QString text = pages->tabText(index);
    text.replace("&&", QString(QChar(0xFFFF)));
    text.remove('&');
    text.replace(QChar(0xFFFF), "&");
    return text;
}

// The failures of a check, one an indented line, for a test's message.
inline std::string FailureLines(const std::vector<std::string> &failures)
{
    std::string text;
    for (const std::string &failure : failures)
        text += "\n  " + failure;
    return text;
}

// The items of a pop-up menu that is open, as a reader finds them: the
// menu belongs to the window (the platform knows it as that window's
// pop-up) and, open, is where the application's focus is.
inline std::vector<std::string> CheckOpenMenu(QMenu *menu, QWidget *window)
{
    ActivateAccessibility();
    std::vector<std::string> failures;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
    if (!accessible) {
        failures.push_back(ControlName(menu) + ": no accessible interface");
        return failures;
    }
    if (accessible->role() != QAccessible::PopupMenu)
        failures.push_back(ControlName(menu) + ": not a pop-up menu");
    if (menu->parentWidget() != window)
        failures.push_back(ControlName(menu) + ": does not belong to " + ControlName(window));
    const QWindow *popup = menu->windowHandle();
    if (!popup || popup->transientParent() != window->windowHandle())
        failures.push_back(ControlName(menu) + ": not a pop-up of " + ControlName(window));
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface *focus = application ? application->focusChild() : nullptr;
    if (!focus || focus->object() != menu)
        failures.push_back(ControlName(menu) + ": open, but not where the focus is");
    AccessibilityReport report;
    WalkAccessible(accessible, report);
    failures.insert(failures.end(), report.failures.begin(), report.failures.end());
    if (report.menuItemsChecked == 0)
        failures.push_back(ControlName(menu) + ": no items");
    return failures;
}

// The pop-up menu that has opened, once the platform has handed it the
// focus in its own time; null when none opened.
inline QMenu *WaitForOpenMenu()
{
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, WaitWithoutLimitMs))
        return nullptr;
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    EXPECT_TRUE(
        QTest::qWaitFor([menu] { return QGuiApplication::focusWindow() == menu->windowHandle(); }, WaitWithoutLimitMs));
    return menu;
}

// The names a reader says for the items of a menu, separators left out.
inline QStringList SpokenMenuItems(QMenu *menu)
{
    QStringList items;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
    for (int index = 0; accessible && index < accessible->childCount(); ++index) {
        QAccessibleInterface *item = accessible->child(index);
        if (item->role() != QAccessible::Separator)
            items << item->text(QAccessible::Name);
    }
    return items;
}
