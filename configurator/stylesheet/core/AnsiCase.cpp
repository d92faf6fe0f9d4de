#include "stylesheet/core/AnsiCase.h"

char AnsiLower(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 'A' && code <= 'Z')
        return static_cast<char>(code + 0x20);
    // Accented capitals, all but the multiplication sign.
    if (code >= 0xC0 && code <= 0xDE && code != 0xD7)
        return static_cast<char>(code + 0x20);
    switch (code) {
    case 0x8A: // S with caron
    case 0x8C: // OE ligature
    case 0x8E: // Z with caron
        return static_cast<char>(code + 0x10);
    case 0x9F: // Y with diaeresis
        return static_cast<char>(0xFF);
    default:
        return byte;
    }
}

std::string AnsiLowerCase(std::string text)
{
    for (char &byte : text)
        byte = AnsiLower(byte);
    return text;
}
