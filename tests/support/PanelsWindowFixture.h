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

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

    // The controls of a panel that are drawn past its visible area, where
    // they are cut off. A caption draws only as far as its text reaches; a
    // frame without a border only holds the controls in it.
    static std::vector<std::string> ControlsOutOfSight(const QWidget *panel)
    {
        std::vector<std::string> cut;
        std::function<void(const QWidget *)> look = [&](const QWidget *holder) {
            for (QWidget *control : holder->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (control->isWindow())
                    continue;
                auto *frame = qobject_cast<QFrame *>(control);
                if (frame && !qobject_cast<QLabel *>(control) && frame->frameShape() == QFrame::NoFrame) {
                    look(control);
                    continue;
                }
                QRect drawn(control->mapTo(panel, QPoint(0, 0)), control->size());
                if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QLabel *>(control))
                    drawn.setWidth(std::min(drawn.width(), control->sizeHint().width()));
                if (!panel->rect().contains(drawn))
                    cut.push_back(control->objectName().toStdString());
            }
        };
        look(panel);
        return cut;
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
