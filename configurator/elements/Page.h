#pragma once

#include "elements/BaseClass.h"
#include "platform/ScrollBox.h"

#include <QPointer>
#include <QTabWidget>

// A settings page: a tab sheet on one of the settings page controls with a
// scroll box that holds the page's blocks. Made without an owner it is a
// heading without a control ("main-tab") that marks where the elements of
// one of the main window's tabs begin.
class Page : public BaseClass {
public:
    explicit Page(QWidget *owner = nullptr, QTabWidget *pageControl = nullptr);
    ~Page() override;

    void SetCaption(const std::string &text) override;
    std::string GetCaption() override;

    // The parent of the page's blocks is its client; none for a heading.
    ScrollBox *GetScrollBox() const { return scrollBox; }
    QWidget *GetTabSheet() const { return tabSheet; }

private:
    QPointer<QWidget> tabSheet;
    QWidget *owner = nullptr;
    std::string caption;
    QPointer<ScrollBox> scrollBox;
    QPointer<QTabWidget> pageControl;
    int tabIndex = -1;
};
