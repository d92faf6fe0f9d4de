#pragma once

#include <QString>
#include <string>

// Every text of the program is a string of Windows-1252 bytes. Texts cross
// into widgets and back through this one table; Qt has no codec for it.
namespace Platform {

QChar Win1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a character; '?' for one the code page lacks.
char UnicodeToWin1252(QChar character);
// Whether every character of the text has its Windows-1252 byte, so that
// the text comes back unchanged from ToAnsi and FromAnsi.
bool IsWin1252Text(const QString &text);

QString FromAnsi(const std::string &text);
std::string ToAnsi(const QString &text);

} // namespace Platform

using Platform::FromAnsi;
using Platform::ToAnsi;
