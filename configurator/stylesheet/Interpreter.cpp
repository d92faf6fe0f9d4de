#include "stylesheet/Interpreter.h"

bool BuildDynamicGUI(TMainForm *, const std::string &)
{
    return true;
}
