#pragma once

// The main window of the build this program links, over a small demo
// product, with the file subsystem that codes its Standard Interfaces
// panels.
#include "shell/TMainForm.h"

#include "ui_TMainForm.h"

#include "files/ParamsAndFiles.h"
#include "state/CycleFlags.h"
#include "state/ProductGlobals.h"

#include "DemoProduct.h"
#include "ProgramState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

class PanelsWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { OpenMainWindow(false); }

    // capabilitiesReceived: whether a scanner has already answered, as the
    // main window finds it when it is created.
    void OpenMainWindow(bool capabilitiesReceived)
    {
        ResetProgramState();
        InstallDemoProduct(folder, "; demo\r\n");
        CapabilitiesReceived = capabilitiesReceived;
        form = new TMainForm();
        MainForm = form;
        ui = form->ui;
        files = new ParamsAndFiles(ui);
    }

    void TearDown() override
    {
        delete files;
        ResetProgramState();
    }

    TempDir folder;
    ScriptedDialogs dialogs;
    TMainForm *form = nullptr;
    Ui::TMainForm *ui = nullptr;
    ParamsAndFiles *files = nullptr;
};
