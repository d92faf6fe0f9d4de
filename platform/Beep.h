#pragma once

namespace Platform {

// The system beep of a refused key press. Counted, so that a test can see
// that a key was refused.
void Beep();
int BeepCount();

} // namespace Platform
