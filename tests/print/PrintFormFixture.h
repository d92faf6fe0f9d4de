#pragma once

// A main window and its Print dialog over a fresh base folder holding one
// sample style sheet, printing to PDF files in a folder of their own.
#include "print/PrintMainWindow.h"
#include "print/TPrintForm.h"

#include "ui_TMainForm.h"
#include "ui_TPrintForm.h"

#include "shell/TMainForm.h"
#include "state/ProductGlobals.h"

#include "PrintTestSupport.h"
#include "ProgramState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class PrintFormFixture : public ::testing::Test {
protected:
    using Pair = std::pair<std::string, std::string>; // caption line, data text

    // Skips the test where a reader or renderer is missing; the caller's
    // SetUp ends with this call.
    void OpenMainWindow(const std::string &displayName, const std::string &styleSheetFile)
    {
        for (const char *tool : {"pdftoppm", "pdftotext", "pdfinfo", "zbarimg", "ZXingReader"})
            if (!ToolAvailable(tool))
                GTEST_SKIP() << tool << " is not installed";
        ResetProgramState();
        BaseDir = work.Path();
        ProductDisplayName = displayName;
        StyleSheetFileName = styleSheetFile;
        StyleSheetPath = BaseDir + StyleSheetFolder + StyleSheetFileName;
        std::filesystem::create_directories(BaseDir + StyleSheetFolder);
        std::filesystem::create_directories(BaseDir + UserFolder);
        std::filesystem::copy_file(std::string(QUILLET_SAMPLES_DIR) + "/StyleSheetFiles/" + styleSheetFile,
                                   StyleSheetPath);
        setenv("QUILLET_PRINT_PDF", pdfFolder.Path().c_str(), 1);
        main = new TMainForm();
        MainForm = main;
        main->FormActivate();
        // The Print dialog is the main window's child, as at start-up.
        print = new TPrintForm(main);
        PrintForm = print;
        ConnectPrintForm(*print, *main->ui);
    }

    void TearDown() override
    {
        unsetenv("QUILLET_PRINT_PDF");
        ResetProgramState();
    }

    Ui::TPrintForm &Print() { return *print->ui; }
    Ui::TMainForm &Main() { return *main->ui; }

    // The caption and data of every barcode whose data starts with the lead.
    static std::vector<Pair> Pairs(const std::vector<PrintedBarcode> &barcodes, char lead)
    {
        std::vector<Pair> pairs;
        for (const PrintedBarcode &barcode : barcodes)
            if (!barcode.data.empty() && barcode.data[0] == lead)
                pairs.emplace_back(barcode.caption, barcode.data);
        return pairs;
    }

    static void ExpectEveryReaderAgrees(const std::vector<PrintedBarcode> &barcodes)
    {
        for (const PrintedBarcode &barcode : barcodes) {
            EXPECT_TRUE(barcode.readerInit) << "no FNC3 in " << barcode.data;
            EXPECT_TRUE(barcode.zbarRead) << "zbarimg did not read " << barcode.data;
        }
    }

    static void ExpectCaptionsOnTheirBarcodesPages(const std::vector<PrintedBarcode> &barcodes)
    {
        for (const PrintedBarcode &barcode : barcodes)
            EXPECT_TRUE(barcode.captionOnPage)
                << barcode.data << " opens page " << barcode.page << " apart from its caption " << barcode.caption;
    }

    // The caption and data of every barcode of a printed file, which every
    // reader must read alike, each barcode on its caption's page. The
    // rendered pages are left in pageImages when asked for.
    static std::vector<Pair> ReadAllPairs(const std::string &file, std::vector<std::string> *pageImages = nullptr)
    {
        const std::vector<PrintedBarcode> barcodes = ReadPrintedBarcodes(file, pageImages);
        ExpectEveryReaderAgrees(barcodes);
        ExpectCaptionsOnTheirBarcodesPages(barcodes);
        std::vector<Pair> pairs;
        for (const PrintedBarcode &barcode : barcodes)
            pairs.emplace_back(barcode.caption, barcode.data);
        return pairs;
    }

    // The rows with their lines collapsed as the text extraction gives them.
    static std::vector<Pair> CollapsedRows(std::vector<Pair> rows)
    {
        for (Pair &row : rows)
            row.first = Collapsed(row.first);
        return rows;
    }

    TempDir work;
    TempDir pdfFolder;
    ScriptedDialogs dialogs;
    TMainForm *main = nullptr;
    TPrintForm *print = nullptr;
};
