// The About box reads the version resources of real program files: the
// launcher and the two configuration program builds, placed in a folder of
// their own.
#include "TStdAboutBox.h"

#include "TestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct AboutCase {
    const char *name;
    const char *launcher; // what stands as the launcher's own file
    bool withS;
    bool withO;
    const char *productName;
    const char *version;
    const char *labelS;
    const char *labelP;
    const char *labelO;
    bool aboutText;
};

QString Caption(const TStdAboutBox &box, const char *name)
{
    return box.findChild<QLabel *>(name)->text();
}

TEST(StdAboutBoxTest, VersionsComeFromTheProgramsBesideTheLauncher)
{
    // Versions as the builds carry them: the launcher 2.7.0.0, the full
    // build 1.0.13.0, the auxiliary-port build 1.0.7.0; QuilletP.exe here is
    // a text file, which has no version resource.
    const AboutCase rows[] = {
        {"all programs", KESTROVA_PROGRAM, true, true, "Quillet", "Version 2.7.0.0", "QuilletS Ver: 1.0.13.0",
         "QuilletP Ver: UNKNOWN", "QuilletO Ver: 1.0.7.0", true},
        {"launcher alone", KESTROVA_PROGRAM, false, false, "Quillet", "Version 2.7.0.0", "QuilletS Ver: UNKNOWN",
         "QuilletP Ver: UNKNOWN", "QuilletO Ver: UNKNOWN", true},
        {"launcher without a resource", "text", true, true, "Product Name", "Version",
         "QuilletS Version:", "QuilletP Version:", "QuilletO Version:", false},
        {"launcher an ELF file without one", "self", true, true, "Product Name", "Version",
         "QuilletS Version:", "QuilletP Version:", "QuilletO Version:", false},
        {"launcher file missing", "missing", true, true, "Product Name", "Version",
         "QuilletS Version:", "QuilletP Version:", "QuilletO Version:", false},
    };
    for (const AboutCase &row : rows) {
        TempDir folder;
        const std::string launcher = folder.File("Kestrova");
        const std::string kind = row.launcher;
        if (kind == "text")
            WriteFile(launcher, "ProductName=Quillet\nFileVersion=2.7.0.0\n");
        else if (kind == "self") // this test program: an ELF file without the section
            std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), launcher);
        else if (kind != "missing")
            std::filesystem::create_symlink(row.launcher, launcher);
        if (row.withS)
            std::filesystem::create_symlink(QUILLET_S_PROGRAM, folder.File("QuilletS.exe"));
        if (row.withO)
            std::filesystem::create_symlink(QUILLET_O_PROGRAM, folder.File("QuilletO.exe"));
        WriteFile(folder.File("QuilletP.exe"), "#!/bin/sh\n");

        TStdAboutBox box(nullptr, launcher);
        EXPECT_EQ(Caption(box, "ProductName"), row.productName) << row.name;
        EXPECT_EQ(Caption(box, "Version"), row.version) << row.name;
        EXPECT_EQ(Caption(box, "lblQuilletS"), row.labelS) << row.name;
        EXPECT_EQ(Caption(box, "lblQuilletP"), row.labelP) << row.name;
        EXPECT_EQ(Caption(box, "lblQuilletO"), row.labelO) << row.name;
        EXPECT_EQ(Caption(box, "lblWDF"), "WDF   Ver: UNKNOWN") << row.name;
        if (row.aboutText)
            EXPECT_TRUE(Caption(box, "Comments").startsWith("Copyright")) << row.name;
        else
            EXPECT_EQ(Caption(box, "Comments"), "ERROR! Unable to load resource information!") << row.name;
    }
}

TEST(StdAboutBoxTest, VersionsAreReadOnceAtCreation)
{
    TempDir folder;
    std::filesystem::create_symlink(KESTROVA_PROGRAM, folder.File("Kestrova"));
    std::filesystem::create_symlink(QUILLET_S_PROGRAM, folder.File("QuilletS.exe"));
    TStdAboutBox box(nullptr, folder.File("Kestrova"));
    // The last successful reading was that of QuilletS.exe.
    EXPECT_EQ(VersionInfoProductName, "Quillet");
    EXPECT_EQ(VersionInfoFileVersion, "1.0.13.0");
    // Replacing the file while the launcher runs changes nothing shown.
    std::filesystem::remove(folder.File("QuilletS.exe"));
    std::filesystem::create_symlink(QUILLET_O_PROGRAM, folder.File("QuilletS.exe"));
    box.show();
    box.hide();
    EXPECT_EQ(Caption(box, "lblQuilletS"), "QuilletS Ver: 1.0.13.0");
    EXPECT_EQ(box.windowTitle(), "About Quillet");
    EXPECT_EQ(box.size(), QSize(407, 213));
}

TEST(StdAboutBoxTest, TheTestProgramItselfHasNoResource)
{
    // Created without a file: the running program's own, which here is the
    // test program and carries no version resource.
    TStdAboutBox box;
    EXPECT_EQ(Caption(box, "Comments"), "ERROR! Unable to load resource information!");
}

} // namespace
