#pragma once

// What the read and write cycles leave for the rest of the program.

// Set once a scanner's Capabilities reply has given StandardInterfacesLength
// in this run; before that the image sizes the Standard Interfaces block
// itself.
extern bool CapabilitiesReceived;

// Set while a read cycle runs: the Save As dialog shown after a read then
// proposes the name of the configuration that was open.
extern bool ReadCycleActive;
