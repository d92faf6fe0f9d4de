#pragma once

// A configuration program on a small demo product in a scratch working
// directory: the main window after its first activation, the three file
// dialogs, and the file subsystem's seams put back after every test.
#include "shell/TMainForm.h"

#include "ui_TMainForm.h"

#include "elements/BaseClass.h"
#include "elements/ControlList.h"
#include "elements/RadioButton.h"
#include "files/MainWindowFiles.h"
#include "files/ParamsAndFiles.h"
#include "files/StandardInterfacesPanels.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "files/core/ADFBlockSeam.h"
#include "state/ADFFlags.h"
#include "state/ChangeFlags.h"
#include "state/CycleFlags.h"
#include "state/ProductGlobals.h"

#include "DemoProduct.h"
#include "DemoSettings.h"
#include "ProgramState.h"
#include "TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline const std::string FilesDemoSheet =
    std::string("product revision=\"DEMO1\" variant1=\"A-B\" variant2=\"C\" variant3=\"D\"\r\n") +
    DemoSettingsSheetBody;

inline ConfigDate FixedToday()
{
    return {5, 6, 2026};
}

class FilesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        LocalToday = FixedToday;
        InstallDemoProduct(folder, sheet);
        std::filesystem::create_directories(folder.File("UserFiles"));
    }

    void TearDown() override
    {
        ResetProgramState();
        form = nullptr;
    }

    // The main window after its first activation, with its dialogs.
    TMainForm &Form()
    {
        if (!form) {
            form = new TMainForm();
            MainForm = form;
            SaveAsForm = new TSaveAsForm(form);
            OpenFileForm = new TOpenFileForm(form);
            NewFileForm = new TNewFileForm(form);
            form->show();
            QApplication::processEvents();
        }
        return *form;
    }

    Ui::TMainForm &Ui() { return *Form().ui; }
    ParamsAndFiles &Files()
    {
        Form();
        return *ParamsAndFilesInstance;
    }

    // The nth element (from 0) with the parameter number.
    BaseClass &Element(int param, int nth = 0)
    {
        Form();
        return DemoElement(param, nth);
    }

    // The configuration's name as an open or a save would show it.
    void ShowName(const std::string &name)
    {
        Form();
        ShowConfigurationName(name);
    }

    std::string UserFile(const std::string &name) const { return folder.File("UserFiles/" + name + ".dat"); }

    void SetCorvaneShown(bool shown)
    {
        const int index = Ui().ComOptionsPageControl->indexOf(Ui().CorvaneTabSheet);
        Ui().ComOptionsPageControl->setTabVisible(index, shown);
    }

    TempDir folder;
    std::string sheet = FilesDemoSheet;
    TMainForm *form = nullptr;
    ScriptedDialogs dialogs;
};
