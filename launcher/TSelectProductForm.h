#pragma once

#include <QMainWindow>

#include <string>
#include <vector>

class QMenu;
class QTimer;

namespace Ui {
class TSelectProductForm;
}

// The argument and program-code fields of the listed products, index-aligned
// with the items of ProductComboBox.
extern std::vector<std::string> ProductArguments;
extern std::vector<std::string> ProductProgramCodes;

class TSelectProductForm : public QMainWindow {
public:
    explicit TSelectProductForm(QWidget *parent = nullptr);
    // Destroying the window runs FormDestroy.
    ~TSelectProductForm() override;

    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void OKButtonClick();
    void ExitButtonClick();
    void btnInfoClick();
    void AboutQuillet1Click();
    void SupportedProductInfoClick();

    // Sees the registered messages sent to the program; true when handled.
    bool AppHook(unsigned message);

    Ui::TSelectProductForm *ui;
    QMenu *PopupMenu1;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // xdg-open reports a file it finds no viewer for only by its exit
    // status, soon after it started; the viewer is watched that long.
    void WatchTextViewer(long processId, const std::string &path);
    void CheckTextViewer();

    QTimer *viewerWatch = nullptr;
    long watchedViewer = 0;
    int viewerChecksLeft = 0;
    std::string watchedPath;
    unsigned OnlyOneMessage = 0;
    bool activating = false;
    bool everActivated = false;
    // Active as far as the product list goes: set by an activation, cleared
    // when the window loses the activation.
    bool countedActive = false;
    // How many times the product list was read, to tell whether an
    // activation already answered the About box's closing.
    unsigned listReads = 0;
    bool closing = false;
    bool destroyed = false;
};

extern TSelectProductForm *SelectProductForm;
