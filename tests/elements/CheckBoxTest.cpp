/*
 * Exercises the check-box element against a live QCheckBox parented to a HostWindow. It covers
 * placement by the constructor, caption sizing and its Windows-1252 round trip, the index-valued
 * value, the SettingsModified flag raised by state changes, the enabled flag, and the element
 * outliving its parent widget. Each test builds its own host and element, so only the global
 * SettingsModified is shared between tests, and the flag test clears it before each step and again
 * at its end.
 */
#include "ElementTestSupport.h"

#include "elements/CheckBox.h"
#include "state/ChangeFlags.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QStyle>
#include <QTest>

namespace {

TEST(CheckBox, ConstructorPlacesTheControl)
{
    HostWindow host;
    // The numbers after the two widgets are left 10, top 32 and height 20; the width is not
    // checked here because the caption decides it.
    CheckBox check(&host, &host, 10, 32, 20);
    EXPECT_EQ(check.GetType(), "check");
    // A fresh check box has no parameter number (-1) and index 0, the index that makes its value 0
    // whether checked or not.
    EXPECT_EQ(check.GetParam(), -1);
    EXPECT_EQ(check.GetIndex(), 0);
    EXPECT_TRUE(check.IsEnabled());
    EXPECT_EQ(check.GetControl()->parentWidget(), &host);
    EXPECT_EQ(check.GetControl()->x(), 10);
    EXPECT_EQ(check.GetControl()->y(), 32);
    EXPECT_EQ(check.GetControl()->height(), 20);
}

TEST(CheckBox, CaptionWidensTheControl)
{
    HostWindow host;
    CheckBox check(&host, &host, 10, 10, 20);
    const std::string caption = "Transmit Code ID Character with a long caption";
    // A long caption makes the expected width far from any small default, so the test shows the
    // width is recomputed from the text.
    check.SetCaption(caption);
    // Caption width in the owner's font plus twice the check mark.
    const int expected = QFontMetrics(host.font()).horizontalAdvance(QString::fromStdString(caption)) +
                         2 * QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    EXPECT_EQ(check.GetControl()->width(), expected);
    EXPECT_EQ(check.GetCaption(), caption);
}

TEST(CheckBox, CaptionCrossesTheWidgetAsWindows1252)
{
    HostWindow host;
    CheckBox check(&host, &host, 10, 10, 20);
    // The caption is given as Windows-1252 bytes: the widget must hold the decoded characters
    // while GetCaption returns the bytes unchanged, so both directions of the conversion are
    // checked.
    check.SetCaption("Caf\xE9 \x80");
    EXPECT_EQ(check.GetControl()->text(), QString::fromUtf8("Caf\u00E9 \u20AC"));
    EXPECT_EQ(check.GetCaption(), "Caf\xE9 \x80");
}

// One row: the index given to SetIndex, the value passed to SetValue, the expected checked state
// and GetValue result, and a note printed on failure.
struct ValueCase {
    int index;
    int applied;
    bool checked;
    int value;
    const char *source;
};

const ValueCase ValueCases[] = {
    {1, 5, true, 1, "SetValue 5 on index 1 checks it; the value is the index"},
    {1, 0, false, 0, "0 unchecks"},
    {0, 1, true, 0, "without index the value is 0 in both states"},
    {7, -1, true, 7, "any value but 0 checks"},
};

TEST(CheckBox, ValueIsTheIndexWhenChecked)
{
    HostWindow host;
    for (const ValueCase &row : ValueCases) {
        // A new element for each row keeps one row's checked state out of the next.
        CheckBox check(&host, &host, 10, 10, 20);
        // SetIndex takes text, so the number goes through std::to_string as a style sheet line
        // would supply it.
        check.SetIndex(std::to_string(row.index));
        check.SetValue(row.applied);
        EXPECT_EQ(check.IsChecked(), row.checked) << row.source;
        EXPECT_EQ(check.GetValue(), row.value) << row.source;
    }
}

TEST(CheckBox, EveryChangeOfStateSetsSettingsModified)
{
    HostWindow host;
    host.show();
    CheckBox check(&host, &host, 10, 10, 20);
    check.SetCaption("Enable");

    // Cleared before each action so each expectation sees only what that action caused.
    SettingsModified = false;
    QTest::mouseClick(check.GetControl(), Qt::LeftButton);
    EXPECT_TRUE(check.IsChecked());
    EXPECT_TRUE(SettingsModified);

    // The platform clicks on programmatic changes as well.
    SettingsModified = false;
    // SetDefault unchecks, so after the click above it is a real change of state.
    check.SetDefault();
    EXPECT_FALSE(check.IsChecked());
    EXPECT_TRUE(SettingsModified);

    SettingsModified = false;
    check.SetValue(1);
    EXPECT_TRUE(SettingsModified);

    // No change, no click.
    SettingsModified = false;
    check.SetValue(1);
    EXPECT_FALSE(SettingsModified);
    // Left false so later tests do not start with the flag raised.
    SettingsModified = false;
}

TEST(CheckBox, EnabledFlagFollowsTheControl)
{
    HostWindow host;
    CheckBox check(&host, &host, 10, 10, 20);
    check.SetEnabled(false);
    EXPECT_FALSE(check.IsEnabled());
    EXPECT_FALSE(check.GetControl()->isEnabled());
    check.SetEnabled(true);
    EXPECT_TRUE(check.IsEnabled());
    EXPECT_TRUE(check.GetControl()->isEnabled());
}

TEST(CheckBox, SurvivesItsParentBeingFreedFirst)
{
    auto *host = new HostWindow();
    CheckBox check(host, host, 10, 10, 20);
    // Deleting the host also destroys the QCheckBox it parents; the element must then still report
    // unchecked and an empty caption.
    delete host;
    EXPECT_FALSE(check.IsChecked());
    EXPECT_EQ(check.GetCaption(), "");
}

} // namespace
