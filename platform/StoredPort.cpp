/*
 * Reads and writes the last chosen port as text under one INI key, opening the user-scope settings
 * anew on each call.
 */
#include "platform/StoredPort.h"

#include <QSettings>

namespace Platform {

namespace {

const char PortInfoKey[] = "Port/PortInfo";

} // namespace

std::optional<std::string> ReadPortInfo()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "VARNOK", "Quillet");
    const QVariant value = settings.value(PortInfoKey);
    // An absent key gives nothing; a stored empty text gives an empty string.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void WritePortInfo(const std::string &text)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "VARNOK", "Quillet");
    settings.setValue(PortInfoKey, QString::fromStdString(text));
    settings.sync();
}

} // namespace Platform
