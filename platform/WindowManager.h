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

} // namespace Platform
