#pragma once

// What the parts of the link share: the log lines that more than one of
// them writes, and where a message's payload starts in ReceiveBuffer.

#include <cstddef>

// Sizes from the scanner that cannot be right; refused before they are used.
inline constexpr char PacketLengthInvalidLine[] = "Received Packet length invalid!!";
inline constexpr char TooManyResendsLine[] = "Received Packet damaged too often, receiving abandoned!!";

// Index of the payload in a buffer laid out as ReceiveBuffer.
inline constexpr std::size_t BufferPayload = 6;
