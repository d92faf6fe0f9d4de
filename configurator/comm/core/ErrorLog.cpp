/*
 * Defines the communication log and its file name. Writes go to the caller's stream when one is
 * set, otherwise to the open file, and are dropped when neither exists.
 */
#include "comm/core/ErrorLog.h"

ErrorLog CommunicationLog;

const char CommunicationLogFileName[] = "Quillet.log";

ErrorLog::~ErrorLog()
{
    Close();
}

int ErrorLog::Open(const std::string &path)
{
    // A second Open closes the earlier file first, then truncates the new path.
    if (file_.is_open())
        file_.close();
    file_.clear();
    file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    return file_.is_open() ? 0 : -1;
}

void ErrorLog::Close()
{
    if (file_.is_open())
        file_.close();
}

bool ErrorLog::IsOpen() const
{
    // Counts as open when a stream is set, even while the file is closed.
    return stream_ != nullptr || file_.is_open();
}

void ErrorLog::UseStream(std::ostream *stream)
{
    stream_ = stream;
}

std::ostream *ErrorLog::Target()
{
    // The caller's stream comes before the file.
    if (stream_)
        return stream_;
    return file_.is_open() ? &file_ : nullptr;
}

ErrorLog &ErrorLog::operator<<(std::string_view text)
{
    if (std::ostream *out = Target())
        out->write(text.data(), static_cast<std::streamsize>(text.size()));
    return *this;
}

void ErrorLog::EndLine()
{
    if (std::ostream *out = Target()) {
        out->put('\n');
        out->flush();
    }
}

void ErrorLog::WriteLine(std::string_view text)
{
    *this << text;
    EndLine();
}
