/*
 * Tests the range element: a label, a numeric edit box and an up-down placed side by side, read
 * from attribute lines and held between a minimum and a maximum. A value outside the limits is
 * corrected to the nearer one with a beep, counted through Platform::BeepCount, and the key filter
 * refuses anything but digits. Typing and the up-down raise SettingsModified, while SetValue and
 * SetDefault do not. The fixture shows the host so key and mouse events reach the widgets, and
 * MakeRange replaces the previous range, freeing it, so one test can build several.
 */
#include "ElementTestSupport.h"

#include "ProgramState.h"
#include "elements/Range.h"
#include "platform/Beep.h"
#include "platform/UpDown.h"
#include "state/ChangeFlags.h"

#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace {

class RangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        host.show();
    }
    void TearDown() override { ResetProgramState(); }

    // The interpreter's range: 1 to 10, step 1, at the group's item place.
    Range *MakeRange(const std::vector<std::pair<std::string, std::string>> &attributes = {})
    {
        // Assigning a new unique_ptr frees the range from the previous call, so a loop can make
        // one per row.
        range = std::make_unique<Range>(&host, &host, 1, 10, 1, 10, 10, 20);
        TokenList line = AttributeLine(attributes);
        // The attributes are read in the order given, which the limit-rule test depends on.
        range->LoadAttributes(&line);
        return range.get();
    }

    // What the edit box displays, the text the limit rule corrects.
    std::string Shown() const { return range->GetEditBox()->text().toStdString(); }

    HostWindow host;
    std::unique_ptr<Range> range;
};

TEST_F(RangeTest, ConstructorLaysOutLabelEditAndUpDown)
{
    Range *element = MakeRange();
    EXPECT_EQ(element->GetType(), "range");
    EXPECT_EQ(element->GetLabel()->geometry(), QRect(10, 10, 10, 20));
    const int editWidth = QFontMetrics(host.font()).horizontalAdvance("XXXX");
    // The edit starts right after the 10-wide label at x 20, four X's wide and 16 high.
    EXPECT_EQ(element->GetEditBox()->geometry(), QRect(20, 10, editWidth, 16));
    const int checkMark = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // The up-down follows the edit, as wide as a check mark plus 5 and 18 high.
    EXPECT_EQ(element->GetUpDown()->geometry(), QRect(20 + editWidth, 10, checkMark + 5, 18));
    // The up-down is bound to the edit box, so its steps change the edit's text.
    EXPECT_EQ(element->GetUpDown()->Associate(), element->GetEditBox());
    EXPECT_EQ(Shown(), "1");
    EXPECT_EQ(element->GetValue(), 1);
}

TEST_F(RangeTest, CaptionMovesEditAndUpDown)
{
    Range *element = MakeRange({{"caption", "Timeout"}});
    const int labelWidth = QFontMetrics(element->GetLabel()->font()).horizontalAdvance("Timeout");
    EXPECT_EQ(element->GetCaption(), "Timeout");
    // The same 5-pixel gap after the label as the combo uses.
    EXPECT_EQ(element->GetEditBox()->x(), 10 + labelWidth + 5);
    EXPECT_EQ(element->GetUpDown()->x(), element->GetEditBox()->x() + element->GetEditBox()->width());
}

TEST_F(RangeTest, MinimumShowsAfterConstructionAndDefault)
{
    Range *element = MakeRange({{"max", "30"}, {"min", "5"}});
    EXPECT_EQ(Shown(), "5");
    element->SetValue(17);
    EXPECT_EQ(element->GetValue(), 17);
    element->SetDefault();
    EXPECT_EQ(Shown(), "5");
    EXPECT_EQ(element->GetValue(), 5);
}

TEST_F(RangeTest, LimitRuleRunsWhileTheAttributesAreRead)
{
    // min 20 before max 30: the minimum shows while the maximum is still 10.
    int beeps = Platform::BeepCount();
    MakeRange({{"min", "20"}, {"max", "30"}});
    // The minimum 20 is applied while the maximum is still 10, so 10 shows with one beep, and
    // reading max 30 afterwards does not raise it.
    EXPECT_EQ(Shown(), "10");
    EXPECT_EQ(Platform::BeepCount() - beeps, 1);

    beeps = Platform::BeepCount();
    MakeRange({{"max", "30"}, {"min", "20"}});
    EXPECT_EQ(Shown(), "20");
    // With the maximum read first, 20 fits and nothing beeps.
    EXPECT_EQ(Platform::BeepCount() - beeps, 0);
}

struct TypingCase {
    std::vector<int> keys;
    const char *shown;
    int beeps;
    bool modified;
    const char *source;
};

// Every row starts from a new range showing 1 in 1 to 10 with the cursor after the digit; beeps
// and the flag are counted over the row's keys only.
const TypingCase TypingCases[] = {
    {{Qt::Key_2}, "10", 1, true, "typing 12 after 1 in 1..10: beep, the maximum"},
    {{Qt::Key_Backspace}, "1", 1, false, "backspace empties the text: the minimum, and no change flag"},
    {{Qt::Key_A}, "1", 1, true, "a letter is refused with a beep but sets the flag"},
    {{Qt::Key_Minus}, "1", 1, true, "a sign is refused too"},
    {{Qt::Key_Left}, "1", 0, false, "keys that type nothing pass"},
    {{Qt::Key_Backspace, Qt::Key_7}, "10", 2, true, "backspace brings the minimum back at once; 7 then makes 17"},
};

TEST_F(RangeTest, KeyFilterAndLimitRule)
{
    for (const TypingCase &row : TypingCases) {
        Range *element = MakeRange();
        element->GetEditBox()->setFocus();
        // Moves the cursor to the end without selecting, so a typed digit is appended to 1.
        element->GetEditBox()->end(false);
        SettingsModified = false;
        const int beeps = Platform::BeepCount();
        for (int key : row.keys)
            QTest::keyClick(element->GetEditBox(), static_cast<Qt::Key>(key));
        EXPECT_EQ(Shown(), row.shown) << row.source;
        EXPECT_EQ(Platform::BeepCount() - beeps, row.beeps) << row.source;
        EXPECT_EQ(SettingsModified, row.modified) << row.source;
    }
}

TEST_F(RangeTest, SetValueOutsideTheLimitsIsCorrectedWithABeep)
{
    Range *element = MakeRange({{"min", "3"}});
    int beeps = Platform::BeepCount();
    element->SetValue(12);
    // 12 is above the maximum 10, so 10 shows.
    EXPECT_EQ(Shown(), "10");
    EXPECT_EQ(element->GetValue(), 10);
    EXPECT_EQ(Platform::BeepCount() - beeps, 1);
    beeps = Platform::BeepCount();
    // 0 is below the minimum 3, so 3 shows.
    element->SetValue(0);
    EXPECT_EQ(Shown(), "3");
    EXPECT_EQ(element->GetValue(), 3);
    EXPECT_EQ(Platform::BeepCount() - beeps, 1);
    EXPECT_FALSE(SettingsModified); // the program's changes do not count

    // The edit already shows the value (min 20 read before max 30 leaves 10
    // on screen): it is corrected all the same.
    element = MakeRange({{"min", "20"}, {"max", "30"}});
    ASSERT_EQ(Shown(), "10");
    beeps = Platform::BeepCount();
    // 10 is already on screen but below the minimum 20, so it is replaced by 20 with a beep.
    element->SetValue(10);
    EXPECT_EQ(Shown(), "20");
    EXPECT_EQ(element->GetValue(), 20);
    EXPECT_EQ(Platform::BeepCount() - beeps, 1);
}

TEST_F(RangeTest, TypedNumberIsTheValue)
{
    Range *element = MakeRange({{"max", "100"}});
    element->GetEditBox()->setFocus();
    element->GetEditBox()->end(false);
    // Appending 5 to the shown 1 gives 15, inside 1 to 100.
    QTest::keyClicks(element->GetEditBox(), "5");
    EXPECT_EQ(Shown(), "15");
    EXPECT_EQ(element->GetValue(), 15);
}

TEST_F(RangeTest, LimitsAreFullInts)
{
    // 40000 is more than a 16-bit value holds, so this checks that element and up-down both keep
    // the full limit.
    Range *element = MakeRange({{"min", "0"}, {"max", "40000"}, {"units", "1000"}});
    EXPECT_EQ(element->GetMax(), 40000);
    EXPECT_EQ(element->GetUpDown()->Max(), 40000);
    element->SetValue(39500);
    EXPECT_EQ(element->GetValue(), 39500);
    // 39500 plus the step of 1000 would be 40500; the up-down stops at the maximum.
    QTest::mouseClick(element->GetUpDown()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), "40000"); // stepped to the maximum, not beyond
    EXPECT_EQ(element->GetValue(), 40000);
    element->SetValue(40001);
    EXPECT_EQ(Shown(), "40000");
    // Text too large for an int counts as above the maximum and shows 40000.
    element->GetEditBox()->setText("99999999999"); // beyond an int: above the maximum
    EXPECT_EQ(Shown(), "40000");
}

TEST_F(RangeTest, UpDownStepsWithinItsLimitsAndSetsTheFlag)
{
    Range *element = MakeRange({{"min", "2"}, {"max", "9"}, {"units", "3"}});
    // From the minimum 2, one step of 3 gives 5.
    QTest::mouseClick(element->GetUpDown()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), "5");
    EXPECT_EQ(element->GetValue(), 5);
    EXPECT_TRUE(SettingsModified);
    QTest::mouseClick(element->GetUpDown()->UpButton(), Qt::LeftButton);
    // 5 goes to 8, and the next step, which would be 11, stops at the maximum 9.
    QTest::mouseClick(element->GetUpDown()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), "9");
    SettingsModified = false;
    QTest::mouseClick(element->GetUpDown()->DownButton(), Qt::LeftButton);
    // One step down from 9 gives 6.
    EXPECT_EQ(Shown(), "6");
    EXPECT_TRUE(SettingsModified);
    // The up-down steps from what was typed.
    element->GetEditBox()->setText("3");
    // 3 minus 3 is 0, below the minimum, so the minimum 2 shows.
    QTest::mouseClick(element->GetUpDown()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), "2");
}

TEST_F(RangeTest, SmallestIntStepClicksWithoutOverflow)
{
    // A step of -2^31 (decimal or the hexadecimal 80000000h) moves the down
    // arrow by +2^31, beyond the maximum, and the up arrow below the minimum.
    for (const char *units : {"-2147483648", "80000000h"}) {
        Range *element = MakeRange({{"min", "-5"}, {"max", "5"}, {"units", units}});
        // Both spellings of the step read as INT_MIN.
        ASSERT_EQ(element->GetUpDown()->Increment(), INT_MIN) << units;
        element->SetValue(0);
        // From 0, a step down by INT_MIN is a move up by 2^31, beyond the maximum, so 5 shows
        // without the sum overflowing.
        QTest::mouseClick(element->GetUpDown()->DownButton(), Qt::LeftButton);
        EXPECT_EQ(Shown(), "5") << units;
        // From 5, a step up by INT_MIN falls below the minimum, so -5 shows.
        QTest::mouseClick(element->GetUpDown()->UpButton(), Qt::LeftButton);
        EXPECT_EQ(Shown(), "-5") << units;
    }
}

TEST_F(RangeTest, PastedTextThatIsNoNumberGivesTheMinimum)
{
    Range *element = MakeRange({{"min", "4"}});
    const int beeps = Platform::BeepCount();
    // 7x is not a number, so the minimum 4 shows with one beep.
    element->GetEditBox()->setText("7x");
    EXPECT_EQ(Shown(), "4");
    EXPECT_EQ(Platform::BeepCount() - beeps, 1);
}

TEST_F(RangeTest, EnabledFlagDisablesEditAndUpDownOnly)
{
    // enbld 0 from the line disables the edit and the up-down, and the help text goes to all three
    // widgets.
    Range *element = MakeRange({{"enbld", "0"}, {"help", "Seconds"}});
    EXPECT_FALSE(element->IsEnabled());
    EXPECT_FALSE(element->GetEditBox()->isEnabled());
    EXPECT_FALSE(element->GetUpDown()->isEnabled());
    EXPECT_TRUE(element->GetLabel()->isEnabled());
    EXPECT_EQ(element->GetEditBox()->toolTip(), "Seconds");
    EXPECT_EQ(element->GetLabel()->toolTip(), "Seconds");
    EXPECT_EQ(element->GetUpDown()->toolTip(), "Seconds");
}

TEST_F(RangeTest, ReaderIgnoresIndexAndName)
{
    // The index and name attributes are read without effect; param 40h becomes 0x40 and the print
    // template is kept as written.
    Range *element = MakeRange({{"param", "40h"}, {"index", "3"}, {"name", "x"}, {"print", "8D0VV"}});
    EXPECT_EQ(element->GetParam(), 0x40);
    EXPECT_EQ(element->GetPrint(), "8D0VV");
}

} // namespace
