#include "elements/Page.h"

#include "platform/ScrollBox.h"
#include "platform/Win1252.h"

#include <QTabWidget>
#include <QVBoxLayout>

Page::Page(QWidget *owner, QTabWidget *pageControl) : owner(owner), pageControl(pageControl)
{
    if (!owner || !pageControl) {
        typeName = "main-tab";
        return;
    }
    tabSheet = new QWidget();
    // New sheets come after the ones the page control holds, hidden tabs
    // included.
    tabIndex = pageControl->addTab(tabSheet, QString());
    scrollBox = new ScrollBox(tabSheet);
    auto *fill = new QVBoxLayout(tabSheet);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(scrollBox);
    // A sheet that is not the current one gets no geometry until it is
    // shown; the layout of the page's blocks needs its width now.
    if (QWidget *pageArea = tabSheet->parentWidget())
        tabSheet->setGeometry(pageArea->rect());
    scrollBox->setGeometry(tabSheet->rect());
    typeName = "page";
}

Page::~Page()
{
    delete scrollBox;
    delete tabSheet;
}

void Page::SetCaption(const std::string &text)
{
    caption = text;
    if (tabSheet && pageControl) {
        // The index the sheet was added at, unless tabs before it went away:
        // looking it up among all the tabs for each page is quadratic.
        if (pageControl->widget(tabIndex) != tabSheet)
            tabIndex = pageControl->indexOf(tabSheet);
        pageControl->setTabText(tabIndex, FromAnsi(text));
    }
}

std::string Page::GetCaption()
{
    return caption;
}
