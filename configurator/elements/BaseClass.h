#pragma once

#include <string>

class QWidget;
class TokenList;
struct NameValuePair;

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
    const std::string &GetPrint() const { return printTemplate; }

    // The print text of a programming barcode: the template loses one
    // trailing character per capital V in it, and the value follows in
    // upper-case hexadecimal with at least that many digits (at least one).
    static std::string ApplyPrintTemplate(const std::string &printTemplate, int value);

protected:
    // What the generic attribute reader does with one name = value pair.
    void ApplyGenericAttribute(const NameValuePair &pair);

    // The width of the text in the widget's font, as a canvas measures it.
    static int TextWidth(const QWidget *fontSource, const std::string &text);
    // The width of a menu check mark; check boxes, radio buttons and
    // up-downs are sized by it.
    static int MenuCheckMarkWidth();

    // Its bits 13 to 15 choose the kind of the element's record in the
    // parameter image; -1 keeps the element out of the image.
    int paramNumber = -1;
    std::string typeName;
    std::string printTemplate;
    bool enabledFlag = true;
};
