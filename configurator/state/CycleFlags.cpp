/*
 * Defines the two cycle flags, both false until a scanner answers or a read cycle starts.
 */
#include "state/CycleFlags.h"

bool CapabilitiesReceived = false;
bool ReadCycleActive = false;
