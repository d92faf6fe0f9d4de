#pragma once

#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

// The communication log: a text output file, opened and closed per
// communication run, one line per step, flushed after every line so the file
// is complete up to the last line even if the process ends during a run.
class ErrorLog {
public:
    ErrorLog() = default;
    ErrorLog(const ErrorLog &) = delete;
    ErrorLog &operator=(const ErrorLog &) = delete;
    ~ErrorLog();

    // Opens the file for writing as a new file; any error state left from
    // earlier writes is cleared first. 0 when open, -1 when opening failed.
    int Open(const std::string &path);
    void Close();
    bool IsOpen() const;

    // Writes lines to a stream of the caller's instead of a file (null goes
    // back to the file).
    void UseStream(std::ostream *stream);

    // Writes a text without ending the line.
    ErrorLog &operator<<(std::string_view text);
    // Ends the line: line feed, then flush.
    void EndLine();
    // One whole line: the text, line feed, flush. Lines written while the log
    // is closed are lost.
    void WriteLine(std::string_view text);

private:
    std::ostream *Target();

    std::ofstream file_;
    std::ostream *stream_ = nullptr;
};

// The program's one log.
extern ErrorLog CommunicationLog;

// Its file name in the UserFiles folder.
extern const char CommunicationLogFileName[]; // "Quillet.log"
