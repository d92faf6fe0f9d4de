#include "platform/Win1252.h"

namespace Platform {

namespace {

// 0x80 to 0x9F; everything else is Latin-1. 0 marks the five unused codes,
// which map to the C1 control of the same number as Windows does.
constexpr char16_t HighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code page's byte of a character, or -1 for a character it lacks.
int Win1252Byte(QChar character)
{
    const char16_t code = character.unicode();
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return code;
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == code)
            return 0x80 + i;
        if (HighControls[i] == 0 && code == 0x80 + i)
            return code;
    }
    return -1;
}

} // namespace

QChar Win1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && HighControls[byte - 0x80] != 0)
        return QChar(HighControls[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

char UnicodeToWin1252(QChar character)
{
    const int byte = Win1252Byte(character);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

bool IsWin1252Text(const QString &text)
{
    for (QChar character : text)
        if (Win1252Byte(character) < 0)
            return false;
    return true;
}

QString FromAnsi(const std::string &text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (char byte : text)
        result.append(Win1252ToUnicode(static_cast<unsigned char>(byte)));
    return result;
}

std::string ToAnsi(const QString &text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (QChar character : text)
        result.push_back(UnicodeToWin1252(character));
    return result;
}

} // namespace Platform
