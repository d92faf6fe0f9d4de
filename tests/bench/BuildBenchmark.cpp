// Builds the settings pages of one style sheet in a main window on the
// offscreen platform, as the first activation does, and prints the seconds
// that took. Usage: BuildBenchmark SHEET
#include "elements/ControlList.h"
#include "shell/TMainForm.h"
#include "state/ProductGlobals.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: BuildBenchmark SHEET\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const std::string sheet = argv[1];
    const std::size_t slash = sheet.rfind('/');
    BaseDir = slash == std::string::npos ? "." : sheet.substr(0, slash);
    ProductDisplayName = "Benchmark";
    StyleSheetFileName = sheet.substr(slash == std::string::npos ? 0 : slash + 1);
    StyleSheetPath = sheet;

    auto *form = new TMainForm();
    MainForm = form;
    form->show();
    const auto start = std::chrono::steady_clock::now();
    form->FormActivate();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", seconds.count());
    std::fflush(stdout);
    // The teardown is not measured, and not waited for.
    _exit(form->FirstActivationDone() ? 0 : 1);
}
