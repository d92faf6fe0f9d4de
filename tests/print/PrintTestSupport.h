#pragma once

// Real barcode readers as the oracle of the print-out: a PDF page is
// rendered with pdftoppm and read back with zbarimg (text and check symbol)
// and ZXingReader (which also reports FNC3 as reader initialisation).
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

inline bool ToolAvailable(const char *tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

inline std::string RunTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput().toStdString();
}

inline int PdfPageCount(const std::string &pdf)
{
    const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// Renders one page (from 1) in grey at the resolution; returns the PNG file.
inline std::string RenderPage(const std::string &pdf, int page, int dotsPerInch = 300)
{
    const QString prefix = QString::fromStdString(pdf) + QString("-p%1").arg(page);
    RunTool("pdftoppm", {"-r", QString::number(dotsPerInch), "-gray", "-png", "-singlefile", "-f",
                         QString::number(page), "-l", QString::number(page), QString::fromStdString(pdf), prefix});
    return (prefix + ".png").toStdString();
}

// zbarimg's Code 128 texts, in the order it reports them.
inline std::vector<std::string> ZbarTexts(const std::string &png)
{
    const std::string out =
        RunTool("zbarimg", {"--nodbus", "--raw", "-q", "-Sdisable", "-Scode128.enable", QString::fromStdString(png)});
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        if (end > start)
            texts.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return texts;
}

struct ZXingResult {
    std::string text;
    bool readerInit = false;
    int left = -1; // the symbol's top-left corner in pixels
    int top = -1;
};

// ZXingReader 1.4 trips an assertion while it tries downscaled copies of a
// page with several symbols; the page is at full size anyway.
inline std::vector<ZXingResult> ZXingResults(const std::string &png)
{
    const std::string out = RunTool("ZXingReader", {"-noscale", "-format", "Code128", QString::fromStdString(png)});
    std::vector<ZXingResult> results;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        auto value = [&line](const std::string &key) {
            std::string rest = line.substr(key.size());
            rest.erase(0, rest.find_first_not_of(' '));
            while (!rest.empty() && rest.back() == ' ')
                rest.pop_back();
            return rest;
        };
        if (line.rfind("Text:", 0) == 0) {
            std::string text = value("Text:");
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
            results.push_back({text});
        } else if (!results.empty() && line.rfind("Reader Initialisation/Programming", 0) == 0) {
            results.back().readerInit = true;
        } else if (!results.empty() && line.rfind("Position:", 0) == 0) {
            // "Position:   225x145 564x145 564x363 225x363": the first corner
            // is the top-left one.
            const std::string corners = value("Position:");
            results.back().left = std::atoi(corners.c_str());
            const std::size_t x = corners.find('x');
            if (x != std::string::npos)
                results.back().top = std::atoi(corners.c_str() + x + 1);
        }
        start = end + 1;
    }
    return results;
}
