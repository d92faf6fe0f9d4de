#include "files/ParamsAndFiles.h"

ParamsAndFiles *ParamsAndFilesInstance = nullptr;

bool ParamsAndFiles::SaveConfigFile(const std::string &)
{
    // Configuration files are not written by this build yet.
    return false;
}
