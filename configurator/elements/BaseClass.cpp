#include "elements/BaseClass.h"

void BaseClass::LoadAttributes(TokenList *)
{
}

void BaseClass::SetParam(const std::string &) {}

int BaseClass::GetValue()
{
    return 0;
}

void BaseClass::SetValue(int) {}

bool BaseClass::IsEnabled()
{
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
