// "user-dirs.dirs": any text names the documents folder or leaves the default. What it names is
// absolute, without a trailing '/', and written back as an assignment it reads back the same; the
// file read from the settings folder answers what the text does.
#include "Platform/UserFolders/UserFolders.h"
#include "Support/FuzzHarness.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

using namespace Velmor;

namespace
{
struct SHome
{
    SHome()
    {
        std::error_code ignored;
        std::filesystem::create_directories(home + "/.config", ignored);
        Platform::UserFolders::SetHomeFolderForTesting(home.c_str());
    }
    ~SHome()
    {
        Platform::UserFolders::SetHomeFolderForTesting(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    // One home per process: replays of other worktrees run at the same time.
    std::string home =
        (std::filesystem::temp_directory_path() / ("velmor-fuzz-user-dirs-" + std::to_string(::getpid()))).string();
};

std::string Quoted(const std::string& folder)
{
    std::string text = "XDG_DOCUMENTS_DIR=\"";
    for (char c : folder)
    {
        if (c == '"' || c == '\\')
            text.push_back('\\');
        text.push_back(c);
    }
    return text + "\"\n";
}
} // namespace

VELMOR_FUZZ_TARGET(UserDirs)
{
    if (size > 1 << 16)
        return 0;
    static SHome home;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string folder = home.home + "/Documents";
    const bool named = Platform::UserFolders::ReadDocumentsFolder(text, home.home, folder);
    if (folder.empty() || folder[0] != '/' || folder.find('\0') != std::string::npos ||
        folder.find('\n') != std::string::npos || (folder.size() > 1 && folder.back() == '/'))
        Fuzz::Fail("UserDirs", "the documents folder is not an absolute path without a trailing '/'");
    if (named)
    {
        std::string again;
        if (!Platform::UserFolders::ReadDocumentsFolder(Quoted(folder), home.home, again) || again != folder)
            Fuzz::Fail("UserDirs", "the folder written back reads as another");
    }
    {
        std::ofstream file(home.home + "/.config/user-dirs.dirs", std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::unique_ptr<char[]> documents(Platform::UserFolders::GetUserDocumentsPath());
    if (documents == nullptr || std::string(documents.get()) != folder)
        Fuzz::Fail("UserDirs", "the file in the settings folder answers another folder than its text");
    return 0;
}
