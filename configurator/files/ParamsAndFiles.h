#pragma once

#include <string>

// Builds and applies the parameter image and reads and writes configuration
// files. One object, created at the first activation of the main window.
class ParamsAndFiles {
public:
    ParamsAndFiles() = default;
    ParamsAndFiles(const ParamsAndFiles &) = delete;
    ParamsAndFiles &operator=(const ParamsAndFiles &) = delete;

    // True when the file was written.
    bool SaveConfigFile(const std::string &path);
};

extern ParamsAndFiles *ParamsAndFilesInstance;
