#pragma once

#include <optional>
#include <string>

// The one stored preference: the COM port chosen last, as the text of
// "Port/PortInfo" in the user's settings file (INI format, organisation
// "VARNOK", application "Quillet"; XDG_CONFIG_HOME decides where it lives).
namespace Platform {

// Nothing when no port was ever stored or the file cannot be read.
std::optional<std::string> ReadPortInfo();
// Failures are not reported: the choice is only a convenience.
void WritePortInfo(const std::string &text);

} // namespace Platform
