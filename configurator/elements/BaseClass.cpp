/*
 * Supplies the defaults of the setting-element interface: most setters ignore their argument and
 * most getters return 0 or an empty string, so a derived element answers only what it overrides.
 * LoadAttributes reads the pairs of a style-sheet line and routes each known name to the matching
 * virtual setter. The static helpers format a print template and measure widths for layout.
 */
#include "elements/BaseClass.h"

#include "platform/Win1252.h"
#include "stylesheet/core/TokenList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdint>

void BaseClass::LoadAttributes(TokenList *tokens)
{
    // A line that stopped at a syntax error still gives the pairs read
    // before it; the interpreter walks on from where the reading stopped.
    AttributeList attributes;
    // With no token list no pairs are read and nothing is applied.
    if (tokens)
        tokens->ReadAttributes(attributes);
    for (const NameValuePair &pair : attributes)
        ApplyGenericAttribute(pair);
}

void BaseClass::ApplyGenericAttribute(const NameValuePair &pair)
{
    // Names match exactly; an unknown name is ignored, a repeated one calls its setter again, and
    // enbld enables only for the exact value "1".
    if (pair.name == "caption")
        SetCaption(pair.value);
    else if (pair.name == "param")
        SetParam(pair.value);
    else if (pair.name == "index")
        SetIndex(pair.value);
    else if (pair.name == "help")
        SetHelp(pair.value);
    else if (pair.name == "name")
        SetName(pair.value);
    else if (pair.name == "print")
        SetPrint(pair.value);
    else if (pair.name == "enbld")
        SetEnabled(pair.value == "1");
}

void BaseClass::SetParam(const std::string &) {}

int BaseClass::GetValue()
{
    return 0;
}

void BaseClass::SetValue(int) {}

bool BaseClass::IsEnabled()
{
    // The base SetEnabled ignores its argument, so this stays true unless a derived class sets the
    // field.
    return enabledFlag;
}

void BaseClass::SetEnabled(bool) {}

std::string BaseClass::GetType()
{
    return typeName;
}

void BaseClass::SetIndex(const std::string &) {}

void BaseClass::SetCaption(const std::string &) {}

std::string BaseClass::GetCaption()
{
    return {};
}

void BaseClass::SetPrint(const std::string &text)
{
    printTemplate = text;
}

std::string BaseClass::GetPrintText()
{
    return {};
}

void BaseClass::SetHelp(const std::string &) {}

void BaseClass::SetName(const std::string &) {}

void BaseClass::SetDefault() {}

std::string BaseClass::ApplyPrintTemplate(const std::string &printTemplate, int value)
{
    const auto digitCount = static_cast<std::size_t>(std::count(printTemplate.begin(), printTemplate.end(), 'V'));
    // min keeps the cut within the template when it holds more V's than characters; e.g. "ABVV"
    // with value 10 has two V's and keeps "AB".
    std::string text = printTemplate.substr(0, printTemplate.size() - std::min(digitCount, printTemplate.size()));
    // A negative value prints as its 32-bit two's complement.
    auto bits = static_cast<std::uint32_t>(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    // Continuing the example, "A" is padded to "0A", giving "AB0A"; with no V the value still gets
    // one digit, and -1 gives "FFFFFFFF".
    if (digits.size() < digitCount)
        digits.insert(0, digitCount - digits.size(), '0');
    return text + digits;
}

int BaseClass::TextWidth(const QWidget *fontSource, const std::string &text)
{
    // Without a widget the application's font is used.
    const QFontMetrics metrics = fontSource ? fontSource->fontMetrics() : QFontMetrics(QApplication::font());
    return metrics.horizontalAdvance(FromAnsi(text));
}

int BaseClass::MenuCheckMarkWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
}
