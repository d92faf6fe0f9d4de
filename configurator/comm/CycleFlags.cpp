/*
 * Both cycle flags start false at process start.
 */
#include "comm/CycleFlags.h"

bool CapabilitiesReceived = false;
bool ReadCycleActive = false;
