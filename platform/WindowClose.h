#pragma once

// Asking another program's window to close, as a person closing it would.
namespace Platform {

// On the X display named by $DISPLAY: the first titled top-level window of
// the process (the one on top first), whose class is not "TApplication",
// receives WM_DELETE_WINDOW. A window is the process's when its _NET_WM_PID
// names the process, or when the X server knows the process as the local
// client that created it (X Resource extension; without it, _NET_WM_PID
// alone decides). The program decides what it does with it; it
// is never ended in any other way. False when no such window was found or
// no X display can be reached (no DISPLAY, or a program of a Wayland
// compositor, which offers no such request).
bool PostWindowCloseRequest(long processId);

} // namespace Platform
