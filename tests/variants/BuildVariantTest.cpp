#include "variants/BuildVariant.h"

#include "shell/TMainForm.h"
#include "state/Capabilities.h"

#include "ui_TMainForm.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(BuildVariantTest, TheFullBuildLinksTheFullTable)
{
    EXPECT_EQ(&ThisBuild, &FullBuild);
    EXPECT_FALSE(AuxiliaryPortBuild);
    EXPECT_EQ(StandardInterfacesLength, ThisBuild.initialStandardInterfacesLength);
}

TEST(BuildVariantTest, FullTableMatchesTheMainWindow)
{
    ScriptedDialogs dialogs;
    TMainForm form;
    const Ui::TMainForm &ui = *form.ui;
    EXPECT_EQ(ui.USBConfigUSBTComboBox->count(), FullBuild.usbDeviceTypeCount);
    EXPECT_EQ(ui.USBConfigCCComboBox->count(), FullBuild.countryCount);
    EXPECT_EQ(ui.USBConfigSSHCheckBox != nullptr, FullBuild.statusHandshake);
    EXPECT_EQ(ui.SimulatorMenuItem != nullptr, FullBuild.simulatorMenuItem);
    EXPECT_EQ(ui.IBMWedgeEKCheckBox->text().toStdString(), FullBuild.altNumericKeypadCaption);
    EXPECT_EQ(ui.SingleRS232ICCheckBox->text().toStdString(), FullBuild.ignoreUnknownCharsCaption);
}

// The auxiliary-port build's start length holds the count, the zero byte and
// its five sub-records: 2 + 13 (MHA) + 13 (XAA) + 13 (XUA) + 11 (XPA) + 13
// (ASP) = 65 bytes.
TEST(BuildVariantTest, AuxiliaryStartLengthHoldsEverySubRecord)
{
    EXPECT_GE(AuxiliaryPortBuildVariant.initialStandardInterfacesLength, 2 + 13 + 13 + 13 + 11 + 13);
    EXPECT_LE(AuxiliaryPortBuildVariant.initialStandardInterfacesLength, 255); // one byte in the reply
}

} // namespace
