#pragma once

#include <string>

class TokenList;

// A setting element: one item that a style sheet puts on a settings page.
// Every reader (parameter image, print-out, main window) reaches a setting
// through this interface and tells the classes apart by their type name.
class BaseClass {
public:
    BaseClass() = default;
    BaseClass(const BaseClass &) = delete;
    BaseClass &operator=(const BaseClass &) = delete;
    virtual ~BaseClass() = default;

    virtual void LoadAttributes(TokenList *tokens);
    virtual void SetParam(const std::string &text);
    virtual int GetValue();
    virtual void SetValue(int value);
    virtual bool IsEnabled();
    virtual void SetEnabled(bool enabled);
    virtual std::string GetType();
    virtual void SetIndex(const std::string &text);
    virtual void SetCaption(const std::string &text);
    virtual std::string GetCaption();
    virtual void SetPrint(const std::string &text);
    virtual std::string GetPrintText();
    virtual void SetHelp(const std::string &text);
    virtual void SetName(const std::string &text);
    virtual void SetDefault();

    int GetParam() const { return paramNumber; }

protected:
    // Its bits 13 to 15 choose the kind of the element's record in the
    // parameter image; -1 keeps the element out of the image.
    int paramNumber = -1;
    std::string typeName;
    std::string printTemplate;
    bool enabledFlag = true;
};
