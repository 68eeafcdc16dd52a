#pragma once

#include <cstdlib>
#include <string>

namespace Velmor::Testing
{
/** HOME at the folder, with the settings folder it implies: a machine's XDG_CONFIG_HOME would
    otherwise still take the product's settings and documents (its user-dirs.dirs) out of it. */
inline void UseHomeFolder(const std::string& home)
{
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}

/** UseHomeFolder while it lives; then HOME and XDG_CONFIG_HOME as they were. */
class CHomeFolderScope
{
public:
    explicit CHomeFolderScope(const std::string& home)
    {
        Save("HOME", mHome, mHadHome);
        Save("XDG_CONFIG_HOME", mConfig, mHadConfig);
        UseHomeFolder(home);
    }
    ~CHomeFolderScope()
    {
        Restore("HOME", mHome, mHadHome);
        Restore("XDG_CONFIG_HOME", mConfig, mHadConfig);
    }
    CHomeFolderScope(const CHomeFolderScope&) = delete;
    CHomeFolderScope& operator=(const CHomeFolderScope&) = delete;

private:
    static void Save(const char* name, std::string& value, bool& had)
    {
        const char* current = std::getenv(name);
        had = current != nullptr;
        value = had ? current : "";
    }
    static void Restore(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string mHome;
    std::string mConfig;
    bool mHadHome = false;
    bool mHadConfig = false;
};
} // namespace Velmor::Testing
