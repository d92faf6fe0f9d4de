#pragma once

// The log lines that more than one part of the link writes: sizes from the
// scanner that cannot be right, refused before they are used.
inline constexpr char PacketLengthInvalidLine[] = "Received Packet length invalid!!";
inline constexpr char TooManyResendsLine[] = "Received Packet damaged too often, receiving abandoned!!";
inline constexpr char ResponseTimeoutLine[] = "Response Timeout has occured!!";
inline constexpr char DataExceedsTotalLine[] = "Received data exceeds MultiPacket total length!!";
