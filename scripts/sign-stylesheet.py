#!/usr/bin/env python3
"""Appends or refreshes the CRC trailer of style sheets.

The trailer is the last five characters of the file: the CRC-16/USB of every
byte before it as four lower-case hexadecimal digits padded with blanks,
followed by "H". A file that already ends in a trailer gets a fresh one.

Usage: sign-stylesheet.py FILE.sss [FILE.sss ...]
"""
import re
import sys

TRAILER = re.compile(rb"[ 0-9a-fA-F]{4}[hH]\Z")


def crc16_usb(data: bytes) -> int:
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def sign(path: str) -> None:
    with open(path, "rb") as file:
        body = file.read()
    if TRAILER.search(body):
        body = body[:-5]
    trailer = b"%4xH" % crc16_usb(body)
    with open(path, "wb") as file:
        file.write(body + trailer)
    print(f"{path}: {trailer.decode()}")


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    assert crc16_usb(b"123456789") == 0xB4C8  # the CRC-16/USB check value
    for path in sys.argv[1:]:
        sign(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
