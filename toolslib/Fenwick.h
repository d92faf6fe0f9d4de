#pragma once

// Fenwick, the tools library: CRC-16/USB of framed texts, buffers and files,
// a reversible byte scrambler and a PC-speaker tone. Load libfenwick.so with
// dlopen or link against it; every function below is exported under its own
// name.

#define FENWICK_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// CRC-16/USB of the characters between the first STX (0x02) and the next ETX
// (0x03) or the end of the text; further STX characters inside the frame are
// skipped. A text without STX covers nothing and gives 0. Writes the result
// as four nibble characters (0x30 + nibble, most significant first) and a NUL
// to out[0..4] and returns it (0 to 0xFFFF).
FENWICK_EXPORT int ZS_COMPUTE_CRC(const char *text, char *out);

// 0 when the four characters at expected (no NUL needed) are the nibble
// characters of the text's framed CRC, 1 otherwise.
FENWICK_EXPORT int ZS_CHECK_CRC(const char *text, const char *expected);

// Continues a CRC-16/USB register, given as exactly four hexadecimal digits
// in crcText, over length bytes of data and writes it back in upper case.
// Neither the initial nor the final complement is applied: start with "FFFF"
// and complement the last value yourself.
// 0 done; 1 crcText is not four characters long; 2 crcText holds a character
// that is not a hexadecimal digit. On failure crcText is unchanged.
FENWICK_EXPORT int ZS_CRC(const void *data, unsigned int length, char *crcText);

// CRC-16/USB of a whole file, written to out[0..4] as four upper-case
// hexadecimal digits and a NUL. 0 done; 1 the file cannot be opened or read
// to its end (out unchanged).
FENWICK_EXPORT int ZS_FILE_CRC(const char *path, char *out);

// Sounds the PC speaker at frequency Hz until BP_OFF; 18 Hz and below are
// ignored. A sounding tone changes its pitch without a break. Does nothing
// where the platform gives no access to the speaker.
FENWICK_EXPORT void BP_ON(int frequency);
FENWICK_EXPORT void BP_OFF(void);

#ifdef __cplusplus
}

// Moves every byte of source to another position of destination and permutes
// its bits; ZS_UNSCRAMBLE undoes it. source and destination hold length bytes
// each and must not overlap. A length that is a multiple of 251 is not fully
// reversible: only the bytes at multiples of 251 survive the round trip.
// C++ linkage: the exported names carry the parameter types.
FENWICK_EXPORT void ZS_SCRAMBLE(char *source, char *destination, unsigned short length);
FENWICK_EXPORT void ZS_UNSCRAMBLE(char *source, char *destination, unsigned short length);
#endif
