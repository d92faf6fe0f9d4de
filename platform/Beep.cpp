/*
 * Sounds the system beep and keeps a running count of the beeps so far.
 */
#include "platform/Beep.h"

#include <QApplication>

namespace Platform {

namespace {
int beeps = 0;
}

void Beep()
{
    ++beeps;
    QApplication::beep();
}

int BeepCount()
{
    return beeps;
}

} // namespace Platform
