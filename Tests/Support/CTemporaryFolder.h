#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace Velmor::Testing
{
/** A fresh folder under the system's temporary folder, removed with all its contents at the end
    of the test. */
class CTemporaryFolder
{
public:
    CTemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~CTemporaryFolder()
    {
        std::error_code ignored;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ignored);
    }
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& relative) const { return mPath + "/" + relative; }

    /** Creates the folder and its missing parents below this folder; returns its full path. */
    std::string MakeFolder(const std::string& relative) const
    {
        std::string full = *this / relative;
        std::filesystem::create_directories(full);
        return full;
    }
    /** Creates a small file below this folder; returns its full path. */
    std::string MakeFile(const std::string& relative) const
    {
        std::string full = *this / relative;
        std::ofstream(full) << "x";
        return full;
    }

private:
    std::string mPath;
};
} // namespace Velmor::Testing
