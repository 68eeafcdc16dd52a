/*
 * Checks where the home, documents and preferences folders are found, given a test override, the
 * environment and a user-dirs.dirs file. CVariable sets variables for one scope, Take turns the
 * returned buffers into strings, and PasswordHome supplies the expected fallback. The large table
 * writes one file and sets two variables per case, then asks for all three folders. Environment
 * variables belong to the whole process, so these tests must not run alongside other threads that
 * read or change them.
 */
#include "Velmor/System/Files/UserFolders.h"

#include "Platform/UserFolders/UserFolders.h"
#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace UserFolders = Velmor::Platform::UserFolders;

/** An environment variable set (or unset) while it lives, then as it was. */
class CVariable
{
public:
    // Keeps the name pointer without copying the text, so the name must outlive the object; the
    // callers pass literals. The old value is copied, since setenv may invalidate what getenv
    // returned.
    CVariable(const char* name, const std::optional<std::string>& value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~CVariable()
    {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    // Empty when the variable did not exist, which is different from existing with an empty value:
    // the first is unset again, the second is set back to "".
    std::optional<std::string> mOld;
};

// Takes ownership of the text and frees it with delete[], so it must come from new[]. Null becomes
// "(none)", which makes a missing result show up as a plain mismatch.
std::string Take(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return owned != nullptr ? std::string(owned.get()) : std::string("(none)");
}

// Looks up the current user's entry without consulting HOME, and gives an empty string if there is
// none. The entry's strings live in buffer, so the folder is copied into the result before buffer
// goes away.
std::string PasswordHome()
{
    std::vector<char> buffer(1 << 16);
    passwd entry{};
    passwd* found = nullptr;
    getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    return found != nullptr && found->pw_dir != nullptr ? found->pw_dir : "";
}
} // namespace

TEST(UserFolders, ATestsHomeHoldsBothFolders)
{
    // A config folder elsewhere is set on purpose: the preferences expected below still lie under
    // the test's home, so the override outranks the variable.
    const CVariable config("XDG_CONFIG_HOME", "/elsewhere/config");
    UserFolders::SetHomeFolderForTesting("/home/someone");
    const std::string documents = Take(Velmor::System::GetUserDocumentsPath());
    const std::string preferences = Take(Velmor::System::GetUserPreferencesPath());
    const std::string home = Take(Velmor::System::GetUserHomePath());
    // Null ends the override; the later tests depend on the environment being followed again.
    UserFolders::SetHomeFolderForTesting(nullptr);
    EXPECT_EQ(home, "/home/someone");
    EXPECT_EQ(documents, "/home/someone/Documents");
    EXPECT_EQ(preferences, "/home/someone/.config");
}

// $HOME first (the password entry only without a usable one), $XDG_CONFIG_HOME for the settings,
// the documents folder as user-dirs.dirs in that settings folder names it.
TEST(UserFolders, FollowTheEnvironmentAndTheUserDirsFile)
{
    const Velmor::Testing::CTemporaryFolder root;
    const std::string home = root.MakeFolder("home");
    const std::string config = root.MakeFolder("config");
    const std::string homeConfig = root.MakeFolder("home/.config");
    // One row: the two variables, with nullopt meaning unset, the folder that receives a
    // user-dirs.dirs and its content, then the expected preferences and documents folders.
    struct SCase
    {
        const char* what;
        std::optional<std::string> home;
        std::optional<std::string> configHome;
        std::string userDirsIn; // "" for none
        std::string userDirs;
        std::string preferences;
        std::string documents;
    };
    const std::string password = PasswordHome();
    // For example, with the absolute documents row the comment and the desktop line are skipped,
    // spaces around the key and the equals sign are tolerated, and "/data/My Docs/" loses its
    // final slash. A value that cannot be used gives home + "/Documents" instead.
    const std::vector<SCase> cases = {
        {"home only", home, std::nullopt, "", "", home + "/.config", home + "/Documents"},
        {"home with a trailing slash", home + "/", std::nullopt, "", "", home + "/.config", home + "/Documents"},
        {"config home", home, config, "", "", config, home + "/Documents"},
        {"a relative config home is ignored", home, "relative/config", "", "", home + "/.config", home + "/Documents"},
        {"an empty config home is ignored", home, "", "", "", home + "/.config", home + "/Documents"},
        {"documents under home", home, std::nullopt, homeConfig, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         home + "/.config", home + "/Papers"},
        {"documents absolute, file in config home", home, config, config,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR = \"/data/My Docs/\"\n",
         config, "/data/My Docs"},
        {"the file in home's config is not read when config home is elsewhere", home, config, homeConfig,
         "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", config, home + "/Documents"},
        {"a relative value is ignored", home, std::nullopt, homeConfig, "XDG_DOCUMENTS_DIR=\"Papers\"\n",
         home + "/.config", home + "/Documents"},
        {"an unquoted value is ignored", home, std::nullopt, homeConfig, "XDG_DOCUMENTS_DIR=$HOME/Papers\n",
         home + "/.config", home + "/Documents"},
        {"the last assignment counts", home, std::nullopt, homeConfig,
         "XDG_DOCUMENTS_DIR=\"$HOME/One\"\nXDG_DOCUMENTS_DIR=\"$HOME/Two\"\n", home + "/.config", home + "/Two"},
        {"escaped quote", home, std::nullopt, homeConfig, "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", home + "/.config",
         home + "/a\"b"},
        {"home itself", home, std::nullopt, homeConfig, "XDG_DOCUMENTS_DIR=\"$HOME\"\n", home + "/.config", home},
        {"$HOMEWORK is not $HOME", home, std::nullopt, homeConfig, "XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n",
         home + "/.config", home + "/Documents"},
        {"no HOME: the password entry", std::nullopt, config, "", "", config, password + "/Documents"},
        {"a relative HOME: the password entry", "some/where", std::nullopt, "", "", password + "/.config",
         password + "/Documents"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both places are cleared, as a file left by the previous row could otherwise decide this
        // one. Removing a file that is not there is no error.
        std::filesystem::remove(homeConfig + "/user-dirs.dirs");
        std::filesystem::remove(config + "/user-dirs.dirs");
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the folders are asked for.
        if (!c.userDirsIn.empty())
            std::ofstream(c.userDirsIn + "/user-dirs.dirs") << c.userDirs;
        // Both live for one pass of the loop, so each row starts from the original environment.
        const CVariable homeVariable("HOME", c.home);
        const CVariable configVariable("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(Take(Velmor::System::GetUserPreferencesPath()), c.preferences);
        EXPECT_EQ(Take(Velmor::System::GetUserDocumentsPath()), c.documents);
        // Mirrors the rule for HOME: set, not empty and absolute. The row with a trailing slash is
        // usable too and must yield home without the slash.
        const bool usable = c.home && !c.home->empty() && (*c.home)[0] == '/';
        EXPECT_EQ(Take(Velmor::System::GetUserHomePath()), usable ? home : password);
    }
}

// A fifo or a folder in the file's place is not waited on or read.
TEST(UserFolders, AUserDirsFileThatIsNoRegularFileIsPassedOver)
{
    const Velmor::Testing::CTemporaryFolder root;
    const std::string config = root.MakeFolder("config");
    const CVariable homeVariable("HOME", root.Path());
    const CVariable configVariable("XDG_CONFIG_HOME", config);
    // Opening a fifo for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test. Without the fifo the check would prove nothing, hence the
    // assertion that stops.
    ASSERT_EQ(mkfifo((config + "/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(Take(Velmor::System::GetUserDocumentsPath()), root.Path() + "/Documents");
    // The name has to be free before a folder can take it; the same fallback is then expected.
    std::filesystem::remove(config + "/user-dirs.dirs");
    std::filesystem::create_directory(config + "/user-dirs.dirs");
    EXPECT_EQ(Take(Velmor::System::GetUserDocumentsPath()), root.Path() + "/Documents");
}
