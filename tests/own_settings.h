// The settings folder of one test program: Qt keeps what its file dialog
// remembers (the folders visited, the columns' widths, the view) in the
// user's settings, QtProject.conf in XDG_CONFIG_HOME. Each test program
// keeps them in a folder of its own instead, made at its start and removed
// at its end, so that programs running at once and in any order share
// nothing, and the user's own settings are neither read nor changed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class OwnSettingsFolder {
public:
    // Before the QApplication and any QSettings, which take the folder once.
    OwnSettingsFolder()
    {
        char pattern[] = "/tmp/zandrel-settings-XXXXXX";
        if (const char* made = mkdtemp(pattern)) {
            Path = made;
            setenv("XDG_CONFIG_HOME", made, 1);
        } else {
            std::perror("no settings folder of the tests' own in /tmp");
        }
    }
    ~OwnSettingsFolder()
    {
        std::error_code ignored;
        if (!Path.empty())
            std::filesystem::remove_all(Path, ignored);
    }
    OwnSettingsFolder(const OwnSettingsFolder&) = delete;
    OwnSettingsFolder& operator=(const OwnSettingsFolder&) = delete;

    bool Made() const { return !Path.empty(); }

private:
    std::string Path;
};
