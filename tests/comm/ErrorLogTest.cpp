/*
 * Tests ErrorLog, which writes text lines to a file or to a stream it is handed. A fixture gives
 * each test its own temporary folder and log path, then deletes the folder afterwards. The tests
 * read the file back to check four things: lines are flushed as they are written, reopening
 * replaces the file, a failed open leaves the log usable, and UseStream redirects output.
 */
#include "comm/core/ErrorLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the run's random seed and the test name, so no two tests in a run
        // share a file.
        folder = std::filesystem::temp_directory_path() /
                 ("errorlog-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        path = (folder / CommunicationLogFileName).string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(ErrorLogTest, EveryLineIsOnDiskAsSoonAsItIsWritten)
{
    ErrorLog log;
    ASSERT_EQ(log.Open(path), 0);
    log.WriteLine("Connecting to Scanner...");
    log.WriteLine("");
    // Flushed per line: the file holds both lines while the log is open.
    EXPECT_EQ(ReadAll(path), "Connecting to Scanner...\n\n");
    // Streamed pieces build up one line, which EndLine ends and writes.
    log << "Sending Data Packet No. "
        << "3";
    log.EndLine();
    EXPECT_EQ(ReadAll(path), "Connecting to Scanner...\n\nSending Data Packet No. 3\n");
    log.Close();
}

TEST_F(ErrorLogTest, EachRunReplacesTheFileAndClosedLinesAreLost)
{
    ErrorLog log;
    ASSERT_EQ(log.Open(path), 0);
    log.WriteLine("first run");
    log.Close();
    // Written while closed, so this line appears in neither run's file.
    log.WriteLine("between runs");
    ASSERT_EQ(log.Open(path), 0);
    log.WriteLine("second run");
    log.Close();
    EXPECT_EQ(ReadAll(path), "second run\n");
}

TEST_F(ErrorLogTest, OpeningAFileThatCannotBeWrittenFails)
{
    ErrorLog log;
    // The folder "missing" is never created, so opening a file inside it must fail.
    EXPECT_EQ(log.Open((folder / "missing" / "Quillet.log").string()), -1);
    EXPECT_FALSE(log.IsOpen());
    // A later open still works: the failed one left no error state behind.
    EXPECT_EQ(log.Open(path), 0);
    log.WriteLine("after");
    log.Close();
    EXPECT_EQ(ReadAll(path), "after\n");
}

TEST_F(ErrorLogTest, AStreamHandedInTakesTheLines)
{
    ErrorLog log;
    std::ostringstream lines;
    log.UseStream(&lines);
    log.WriteLine("Response Timeout has occured!!");
    EXPECT_EQ(lines.str(), "Response Timeout has occured!!\n");
}

} // namespace
