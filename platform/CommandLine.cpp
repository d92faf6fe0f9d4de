/*
 * Rebuilds one argument text from argv, leaving out the program name.
 */
#include "platform/CommandLine.h"

namespace Platform {

std::string ArgumentText(int argc, char **argv)
{
    if (argc <= 1)
        return {};
    if (argc == 2)
        return argv[1];
    // With the arguments a and b this builds "a" "b".
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += '"';
        text += argv[i];
        text += '"';
    }
    return text;
}

} // namespace Platform
