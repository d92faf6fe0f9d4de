#pragma once

class QKeyEvent;

namespace Platform {

// The character a dialog's key-press handler is given for a key that the
// dialog answers itself: carriage return (13) for Return and the keypad's
// Enter, 27 for Escape; 0 for any other key, which the dialog passes on.
inline constexpr int FormKeyEnter = 13;
inline constexpr int FormKeyEscape = 27;
int FormKeyOf(const QKeyEvent &event);

} // namespace Platform
