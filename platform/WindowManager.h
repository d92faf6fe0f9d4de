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

// Once a message box or modal dialog has closed, gives the keyboard back to
// the window it was opened from, where the keyboard fell with it. A window
// manager does that itself; on an X server without one the keyboard would
// fall to the root window, where every key goes nowhere.
void ReturnKeyboardFrom(QWidget &closedWindow);

} // namespace Platform
