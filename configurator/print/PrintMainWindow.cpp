#include "print/PrintMainWindow.h"

#include "ui_TMainForm.h"

#include "platform/Dialogs.h"
#include "platform/Win1252.h"
#include "print/TPrintForm.h"

#include <QStringList>

PrintedMainWindow ReadMainWindowForPrint(const Ui::TMainForm &ui)
{
    PrintedMainWindow window;
    window.fileName = ToAnsi(ui.FileNameEdit->text());
    window.created = ui.DateTimePicker->date();
    // The memo's lines as the configuration file stores them: an empty memo
    // has none, and a line break at the very end opens no further line.
    const QString notes = ui.NotesMemo->toPlainText();
    if (!notes.isEmpty()) {
        QStringList lines = notes.split(QLatin1Char('\n'));
        if (lines.back().isEmpty())
            lines.removeLast();
        for (const QString &line : lines)
            window.notes.push_back(ToAnsi(line));
    }
    const int tab = ui.ComOptionsPageControl->indexOf(ui.CorvaneTabSheet);
    if (tab >= 0 && ui.ComOptionsPageControl->isTabVisible(tab))
        window.standardInterfacesPage = ui.CorvaneTabSheet;
    return window;
}

void ConnectPrintForm(TPrintForm &form, const Ui::TMainForm &ui)
{
    form.ReadMainWindow = [&ui] { return ReadMainWindowForPrint(ui); };
}

void ShowPrintDialog(const Ui::TMainForm &ui)
{
    ConnectPrintForm(*PrintForm, ui);
    Platform::ExecModal(*PrintForm);
}
