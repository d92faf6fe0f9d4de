#include "platform/FileSystem.h"

#include "platform/Win1252.h"

#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace Platform {

namespace {

// Decodes UTF-8 as it stands: a byte-order mark at the start is a
// character of the name, and a sequence cut short at the end is an error.
QString DecodeUtf8(const std::string &bytes, bool &valid)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    valid = !decoder.hasError();
    return text;
}

} // namespace

std::string CurrentDirectory()
{
    std::string buffer(4096, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return ".";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool FileExists(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> RegularFileNames(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *directory = ::opendir(folder.c_str());
    if (!directory)
        return names;
    const int folderDescriptor = ::dirfd(directory);
    while (const dirent *entry = ::readdir(directory)) {
        // The folder says the kind of most entries; a link, or a file system
        // that does not say, is asked where the name leads.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::fstatat(folderDescriptor, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    return names;
}

bool IsUtf8FileName(const std::string &name)
{
    bool valid = false;
    DecodeUtf8(name, valid);
    return valid;
}

QString FileNameText(const std::string &name)
{
    bool valid = false;
    const QString text = DecodeUtf8(name, valid);
    return valid ? text.normalized(QString::NormalizationForm_C) : FromAnsi(name);
}

std::string SystemFileName(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

std::size_t FolderNameLimit(const std::string &folder)
{
    // A folder that cannot be asked (not there yet) is taken to have the
    // system's own limit; a write there fails on its own.
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : static_cast<std::size_t>(NAME_MAX);
}

} // namespace Platform
