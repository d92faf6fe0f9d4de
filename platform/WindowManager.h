#pragma once

#include <functional>

class QWidget;

namespace Platform {

// True when a window manager (or a Wayland compositor) places and sizes the
// top-level windows: it then maximises a window that asks for it. On a bare
// X server, or on the offscreen platform of the tests, nobody does.
bool HasWindowManager();

// Runs the event loop until the condition holds or the time is up; true
// when it holds. For the short wait on a window manager's answer.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs);

// Brings a top-level window of this program to the front and gives it the
// keyboard, also out of the minimised state; a message box or modal dialog
// open over it comes up with it and takes the keyboard in its stead. Under
// an X window manager the window is asked for as a taskbar or pager asks on
// a click: a manager that keeps programs from taking the focus from the one
// the person works in may refuse a program's own request, but not that one;
// and a window on another desktop than the one shown is first moved to the
// one shown. On an X server without a window manager the program stacks its
// windows and gives the keyboard itself.
void BringToFront(QWidget &window);

// Shows a program's main window as the program starts. A window manager
// gives a new window the keyboard; on an X server without one the window
// takes it itself, else the keys would still go where they went before,
// such as to the launcher's window under the program it started.
void ShowStartedWindow(QWidget &window);

// Once a top-level window of the program has closed (a box, a dialog, the
// help window), gives the keyboard to the window the person is left in,
// where the keyboard fell with the closed one: the box or dialog of the
// program still open on top, which blocks every other window of it; else
// the window the closed one was opened from (openedFrom, the window the
// person worked in as it opened, else its owner); else the first window of
// the program still shown, its main window, also when another program had
// the keyboard as the closed window opened and took it. A window that
// opened while another program had the keyboard and never had it itself
// (hadKeyboard) leaves the keyboard alone: it was never the program's. A
// window manager does that itself; on an X server without one the keyboard
// would fall to the root window, where every key goes nowhere.
void ReturnKeyboardFrom(QWidget &closedWindow, QWidget *openedFrom, bool hadKeyboard);

// For a box or dialog about to be shown on the program's own account: on
// an X server without a window manager, where another program's window
// has the keyboard as the X server maps the window, the keyboard stays
// there. Qt hands a box or modal dialog the keyboard as it comes up, with
// the time of the last event the program saw; the keyboard is given anew
// to the window that has it, at a later time, just before, so that the X
// server turns that request down as older than the last move of the
// keyboard. Where the program has the keyboard itself, or nobody has, the
// window takes it as always; a window manager decides by itself.
void LeaveKeyboardWithOtherProgram(QWidget &window);

// Follows a program started here until it ends, closed by the person, by
// this program or by itself. On an X server without a window manager its
// windows take the keyboard with them, to the root window, where keys reach
// a window only while the mouse pointer is over it: the keyboard then goes
// to the window given, or to the box or dialog of this program open over
// it, where the person is left. Where the person has given the keyboard to
// another program's window meanwhile, it stays there.
void ReturnKeyboardWhenEnded(QWidget &window, long processId);

} // namespace Platform
