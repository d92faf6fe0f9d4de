/*
 * Tests the radio-button element: its defaults, a value equal to its index whether checked or not,
 * and SetValue checking only the button whose index matches while the platform group clears the
 * others. It also checks that becoming checked, by click or by program, raises SettingsModified,
 * and that the enabled flag reaches the control. RadioRun builds three buttons on one host, so
 * they form one exclusive group.
 */
#include "ElementTestSupport.h"

#include "elements/RadioButton.h"
#include "state/ChangeFlags.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A run of radio buttons in one group, with indexes 10, 20, 30.
struct RadioRun {
    HostWindow host;
    std::vector<std::unique_ptr<RadioButton>> buttons;

    RadioRun()
    {
        for (int position = 0; position < 3; ++position) {
            // Tops at 10, 32 and 54, one button every 22 pixels.
            auto button = std::make_unique<RadioButton>(&host, &host, 10, 10 + 22 * position, 20);
            // Positions 0, 1 and 2 get indexes 10, 20 and 30.
            button->SetIndex(std::to_string(10 * (position + 1)));
            buttons.push_back(std::move(button));
        }
    }

    void Apply(int value)
    {
        // Every button receives the same value, as a loaded parameter would reach each one, and
        // only the button with that index checks itself.
        for (auto &button : buttons)
            button->SetValue(value);
    }
};

TEST(RadioButton, ConstructorDefaults)
{
    HostWindow host;
    RadioButton radio(&host, &host, 10, 54, 20);
    EXPECT_EQ(radio.GetType(), "radio");
    EXPECT_EQ(radio.GetIndex(), -1);
    EXPECT_EQ(radio.GetParam(), -1);
    EXPECT_FALSE(radio.IsChecked());
    EXPECT_EQ(radio.GetControl()->geometry().topLeft(), QPoint(10, 54));
    EXPECT_EQ(radio.GetControl()->height(), 20);
}

TEST(RadioButton, ValueIsTheIndexCheckedOrNot)
{
    RadioRun run;
    // Before any button is checked the value is already the index, 20.
    EXPECT_EQ(run.buttons[1]->GetValue(), 20);
    run.Apply(20);
    EXPECT_TRUE(run.buttons[1]->IsChecked());
    EXPECT_EQ(run.buttons[1]->GetValue(), 20);
    EXPECT_EQ(run.buttons[0]->GetValue(), 10);
}

TEST(RadioButton, AppliedValueChecksTheMatchingButtonOnly)
{
    RadioRun run;
    run.Apply(30);
    EXPECT_FALSE(run.buttons[0]->IsChecked());
    EXPECT_FALSE(run.buttons[1]->IsChecked());
    EXPECT_TRUE(run.buttons[2]->IsChecked());
    run.Apply(10); // the platform clears the others of the group
    EXPECT_TRUE(run.buttons[0]->IsChecked());
    EXPECT_FALSE(run.buttons[2]->IsChecked());
    run.Apply(99); // no button carries it: the group keeps its state
    EXPECT_TRUE(run.buttons[0]->IsChecked());
    EXPECT_FALSE(run.buttons[1]->IsChecked());
    EXPECT_FALSE(run.buttons[2]->IsChecked());
}

TEST(RadioButton, BecomingCheckedSetsSettingsModified)
{
    RadioRun run;
    // Shown so the mouse click is delivered to the control.
    run.host.show();
    run.buttons[0]->SetCaption("Even");

    SettingsModified = false;
    QTest::mouseClick(run.buttons[0]->GetControl(), Qt::LeftButton);
    EXPECT_TRUE(run.buttons[0]->IsChecked());
    EXPECT_TRUE(SettingsModified);

    SettingsModified = false;
    // Button 1 carries index 20 and becomes checked, which raises the flag like a click.
    run.Apply(20); // the program's check counts too
    EXPECT_TRUE(SettingsModified);

    SettingsModified = false;
    run.Apply(20); // already checked: no click
    EXPECT_FALSE(SettingsModified);
}

TEST(RadioButton, EnabledFlagFollowsTheControl)
{
    HostWindow host;
    RadioButton radio(&host, &host, 10, 10, 20);
    radio.SetEnabled(false);
    EXPECT_FALSE(radio.IsEnabled());
    EXPECT_FALSE(radio.GetControl()->isEnabled());
}

} // namespace
