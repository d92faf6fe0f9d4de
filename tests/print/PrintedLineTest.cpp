#include "print/PrintJobs.h"

#include "elements/Block.h"
#include "elements/CheckBox.h"
#include "elements/Combo.h"
#include "elements/ComboItem.h"
#include "elements/Label.h"
#include "elements/RadioButton.h"
#include "elements/Range.h"
#include "stylesheet/core/TokenList.h"

#include "ProgramState.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <optional>
#include <string>

namespace {

// The settings of a section as the style sheet builds them, each with one
// caption, on a stand-in for the main window.
class PrintedLineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }

    template <typename Element> Element &Captioned(Element &element, const std::string &caption)
    {
        element.SetCaption(caption);
        return element;
    }

    // An entry that the combo takes as its own.
    void AddEntry(Combo &combo, const std::string &text)
    {
        auto *item = new ComboItem();
        TokenList line;
        line.Append({"item", TokenKeyword, 1});
        line.Append({"=", TokenEquals, 1});
        line.Append({text, TokenValue, 1});
        line.Append({"\n", TokenEndOfLine, 1});
        item->LoadAttributes(&line);
        combo.AddItem(item);
    }

    QWidget host;
};

// Each row is a line of a section print: caption, the separator ":   " and
// the value the setting shows; a radio button's line begins with the title
// of the group above it.
TEST_F(PrintedLineTest, EverySettingKindPrintsCaptionSeparatorAndValue)
{
    CheckBox ticked(&host, &host, 10, 10, 20);
    Captioned(ticked, "Beep on Bel").SetValue(1);
    CheckBox unticked(&host, &host, 10, 40, 20);
    Captioned(unticked, "Transmit Check Digit").SetValue(0);
    RadioButton even(&host, &host, 10, 70, 20);
    Captioned(even, "Even").Check();
    Combo baud(&host, &host, 10, 100, 20);
    Captioned(baud, "Baud Rate");
    AddEntry(baud, "9600 Baud");
    AddEntry(baud, "19200 Baud");
    baud.SelectEntry(1);
    Combo empty(&host, &host, 10, 130, 20);
    Captioned(empty, "Country");
    Range timeout(&host, &host, 1, 100, 1, 10, 160, 20);
    Captioned(timeout, "Timeout").SetValue(17);

    const struct {
        BaseClass &element;
        std::string groupTitle;
        std::string line;
    } rows[] = {
        {ticked, "", "Beep on Bel:   Enable"},
        {unticked, "", "Transmit Check Digit:   Disable"},
        {even, "Parity", "Parity:   Even"},
        // A radio button before the section's first group.
        {even, "", ":   Even"},
        {baud, "", "Baud Rate:   19200 Baud"},
        // A combo without entries shows no text.
        {empty, "", "Country:   "},
        {timeout, "Parity", "Timeout:   17"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PrintedLine(row.element, row.groupTitle), std::optional<std::string>(row.line)) << row.line;
}

// Only the selected radio button of a group prints; labels, groups and
// combo entries are no settings of their own.
TEST_F(PrintedLineTest, UnselectedRadioButtonsAndWhatIsNoSettingPrintNothing)
{
    RadioButton odd(&host, &host, 10, 10, 20);
    Captioned(odd, "Odd");
    RadioButton even(&host, &host, 10, 40, 20);
    Captioned(even, "Even").Check();
    Label label(&host, &host, 10, 70, 20);
    Captioned(label, "Set the parity first");
    Block block(&host, &host, 10, 100, 300, 200);
    Captioned(block, "Parity");
    ComboItem item;

    EXPECT_EQ(PrintedLine(odd, "Parity"), std::nullopt);
    EXPECT_EQ(PrintedLine(even, "Parity"), std::optional<std::string>("Parity:   Even"));
    EXPECT_EQ(PrintedLine(label, "Parity"), std::nullopt);
    EXPECT_EQ(PrintedLine(block, "Parity"), std::nullopt);
    EXPECT_EQ(PrintedLine(item, "Parity"), std::nullopt);
}

} // namespace
