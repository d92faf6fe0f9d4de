#pragma once

// The scanner's Capabilities values that outlive a communication run.

// Payload length of the Standard Interfaces block in the next parameter
// image: what the scanner's last Capabilities reply gave (one byte). Until a
// scanner has answered it is the build's own start value, 0 in the full
// build and 80 in the auxiliary-port build. Each variant library defines it
// from its build's table (initialStandardInterfacesLength) as a constant, so
// it holds it before any code runs, whatever the order in which the
// libraries are initialised.
extern int StandardInterfacesLength;
