/*
 * Checks the Block element's layout and look. It covers the four rectangles a block places (frame,
 * inner panel, title panel, scroll box) and the margins they keep when the block grows in height
 * or is widened across both columns. It also covers the bold centred title, how legible disabled
 * controls are on the block's body, and scrolling of items that overflow. Of takes one snapshot of
 * the four rectangles so a test can compare them together. Child elements go on the scroll box's
 * Client widget, whose height sets the scroll range.
 */
#include "ElementTestSupport.h"

#include "elements/Block.h"
#include "elements/CheckBox.h"
#include "elements/Combo.h"
#include "elements/Label.h"
#include "elements/RadioButton.h"
#include "elements/Range.h"
#include "platform/ScrollBox.h"

#include "Contrast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The four rectangles of a block as geometry() reports them.
struct Geometry {
    QRect frame;
    QRect inner;
    QRect title;
    QRect scroll;
};

Geometry Of(const Block &block)
{
    return {block.GetFrame()->geometry(), block.GetInnerPanel()->geometry(), block.GetTitlePanel()->geometry(),
            block.GetScrollBox()->geometry()};
}

// The block of the page layout's worked example: page scroll box 1000 wide,
// block width 500 - 110 = 390, left column at x 100.
TEST(Block, ControlsAtTheirOffsets)
{
    HostWindow host;
    Block block(&host, &host, 100, 25, 390, 130);
    EXPECT_EQ(block.GetType(), "block");
    EXPECT_EQ(block.GetHeight(), 130);
    EXPECT_EQ(block.GetTop(), 25);
    // Traced from the numbers: the inner panel sits 5 inside the frame, and the title 10 inside
    // with a height of 25. The scroll box starts 5 below the title (35 + 25 + 5 = 65) and ends 10
    // above the frame's bottom (155 - 10 = 145), so it is 80 high.
    const Geometry geometry = Of(block);
    EXPECT_EQ(geometry.frame, QRect(100, 25, 390, 130));
    EXPECT_EQ(geometry.inner, QRect(105, 30, 380, 120)); // inner panel 120
    EXPECT_EQ(geometry.title, QRect(110, 35, 370, 25));
    EXPECT_EQ(geometry.scroll, QRect(110, 65, 370, 80)); // scroll box 80
    EXPECT_TRUE(block.GetTitlePanel()->font().bold());
    EXPECT_EQ(block.GetTitlePanel()->alignment(), Qt::AlignCenter);
}

// 3:1 is the least contrast the WCAG ask for legible interface text.
TEST(Block, DisabledCaptionsStayLegibleOnTheBody)
{
    HostWindow host;
    host.show();
    Block block(&host, &host, 10, 10, 390, 258);
    // Every disabled colour is measured against the Window colour of the scroll box's client, the
    // widget the elements are placed on.
    QWidget *body = block.GetScrollBox()->Client();
    const QColor bodyColour = body->palette().color(QPalette::Window);
    CheckBox check(&host, body, 10, 10, 20);
    RadioButton radio(&host, body, 10, 40, 20);
    Combo combo(&host, body, 10, 70, 20);
    Range range(&host, body, 1, 10, 1, 10, 100, 20);
    Label label(&host, body, 10, 130, 20);
    for (BaseClass *element : std::vector<BaseClass *>{&check, &radio, &combo, &range, &label}) {
        element->SetCaption("Code 93");
        element->SetEnabled(false);
    }
    // Every control an element puts on the body, disabled, in the colour
    // role its style draws its text with.
    struct Shown {
        const char *what;
        QWidget *control;
        QPalette::ColorRole role;
    };
    const Shown controls[] = {
        {"check box", check.GetControl(), QPalette::WindowText},
        {"radio button", radio.GetControl(), QPalette::WindowText},
        {"combo list", combo.GetListControl(), QPalette::ButtonText},
        {"combo caption", combo.GetLabel(), QPalette::WindowText},
        {"range edit", range.GetEditBox(), QPalette::Text},
        {"range caption", range.GetLabel(), QPalette::WindowText},
        {"label", label.GetControl(), QPalette::WindowText},
    };
    for (const Shown &shown : controls) {
        const QColor disabled = shown.control->palette().color(QPalette::Disabled, shown.role);
        EXPECT_GE(Contrast(disabled, bodyColour), 3.0) << shown.what << " " << disabled.name().toStdString();
        // Still told apart from an enabled caption.
        EXPECT_NE(disabled, shown.control->palette().color(QPalette::Active, shown.role)) << shown.what;
    }

    // What is drawn: the darkest pixel of the disabled check box's caption.
    QCheckBox *box = check.GetControl();
    ASSERT_FALSE(box->isEnabled());
    QStyleOptionButton option;
    option.initFrom(box);
    // The contents rectangle holds the caption beside the indicator, so the scan below looks at
    // drawn text rather than the box itself.
    const QRect textArea = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const QImage image = box->grab(textArea).toImage();
    // The search starts at the body colour, so a grab with no darker pixel leaves the body colour
    // itself to be measured against the body.
    QColor darkest = bodyColour;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Luminance(image.pixelColor(x, y)) < Luminance(darkest))
                darkest = image.pixelColor(x, y);
    EXPECT_GE(Contrast(darkest, bodyColour), 3.0) << darkest.name().toStdString();
}

struct HeightCase {
    const char *operation;
    int frame;
    int inner;
    int scroll;
    int title;
    const char *source;
};

// The frame minus 10 for the inner panel and minus 50 for the scroll box hold at every height,
// while the title stays 25. The heights come from 130 + 128 = 258 and 258 + 128 = 386.
const HeightCase HeightCases[] = {
    {"grow to 258", 258, 248, 208, 25, "growth after the fourth item"},
    {"grow to 258, then by 128", 386, 376, 336, 25, "end-of-page rule on a grown block"},
    {"by 128", 258, 248, 208, 25, "end-of-page rule on a block of 130"},
};

TEST(Block, GrowthKeepsTheDifferences)
{
    HostWindow host;
    for (const HeightCase &row : HeightCases) {
        Block block(&host, &host, 488, 25, 390, 130);
        const std::string operation = row.operation;
        // A leading "grow to 258" sets the height outright, and "by 128" anywhere calls Grow, so
        // the second row does both, in that order.
        if (operation.find("grow to 258") == 0)
            block.SetHeight(258);
        if (operation.find("by 128") != std::string::npos)
            block.Grow(128);
        const Geometry geometry = Of(block);
        EXPECT_EQ(geometry.frame.height(), row.frame) << row.source;
        EXPECT_EQ(block.GetHeight(), row.frame) << row.source;
        EXPECT_EQ(geometry.inner.height(), row.inner) << row.source;
        EXPECT_EQ(geometry.scroll.height(), row.scroll) << row.source;
        EXPECT_EQ(geometry.title.height(), row.title) << row.source;
        // Neither SetHeight nor Grow moves the frame's top left corner.
        EXPECT_EQ(geometry.frame.topLeft(), QPoint(488, 25)) << row.source;
    }
}

TEST(Block, WidenedBlockSpansBothColumnsAndKeepsItsMargins)
{
    HostWindow host;
    Block block(&host, &host, 100, 153, 390, 130);
    block.Widen();
    const Geometry geometry = Of(block);
    EXPECT_EQ(geometry.frame.width(), 778);  // 2 * 390 - 2
    EXPECT_EQ(geometry.inner.width(), 768);  // 2 * 380 + 8
    EXPECT_EQ(geometry.title.width(), 758);  // 2 * 370 + 18
    EXPECT_EQ(geometry.scroll.width(), 758); // 2 * 370 + 18
    // To the right edge of the right column: x 488 + 390.
    EXPECT_EQ(geometry.frame.x() + geometry.frame.width(), 390 + 98 + 390);
    // The margins of the unwidened block, 10 for the inner panel and 20 for the title, survive
    // widening.
    EXPECT_EQ(geometry.frame.width() - geometry.inner.width(), 10);
    EXPECT_EQ(geometry.frame.width() - geometry.title.width(), 20);
}

TEST(Block, CaptionIsTheTitle)
{
    HostWindow host;
    Block block(&host, &host, 100, 25, 390, 130);
    block.SetCaption("Code Types");
    EXPECT_EQ(block.GetCaption(), "Code Types");
    EXPECT_EQ(block.GetTitlePanel()->text(), "Code Types");
}

TEST(Block, ItemsBeyondTheScrollBoxAreReachedByScrolling)
{
    HostWindow host;
    host.show();
    Block block(&host, &host, 100, 25, 390, 258);
    // Ownership by unique_ptr lets the resize below destroy eight items mid-test; each item sits
    // 22 below the one before.
    std::vector<std::unique_ptr<CheckBox>> items;
    for (int item = 0; item < 12; ++item)
        items.push_back(std::make_unique<CheckBox>(&host, block.GetScrollBox()->Client(), 10, 10 + 22 * item, 20));
    QScrollBar *bar = block.GetScrollBox()->verticalScrollBar();
    // Twelve items end at 10 + 22 * 11 + 20 = 272, more than the box's 208.
    EXPECT_GE(block.GetScrollBox()->Client()->height(), 272);
    EXPECT_GT(bar->maximum(), 0);
    // Removed items give their room back once the event loop has run.
    items.resize(4);
    QApplication::processEvents();
    // The four left end at 10 + 22 * 3 + 20 = 96, inside the 208 box, so no scroll range remains
    // and the client shrinks to the viewport's height.
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(block.GetScrollBox()->Client()->height(), block.GetScrollBox()->viewport()->height());
}

} // namespace
