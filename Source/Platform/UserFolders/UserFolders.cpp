/*
 * Works out the user's home, settings and documents folders, each from the one before. GetHome
 * picks the home: the test folder if set, then an absolute $HOME, then the password entry.
 * GetPreferences builds the settings folder on that, and GetUserDocumentsPath looks there for
 * "user-dirs.dirs", whose text ReadDocumentsFolder parses. The public getters turn the resulting
 * strings into new[] copies for the caller. The only state kept between calls is the test home,
 * guarded by a mutex.
 */
#include "Platform/UserFolders/UserFolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace Velmor::Platform::UserFolders
{

namespace
{

// A settings file this small is all xdg-user-dirs ever writes; anything larger is not one.
constexpr off_t kMaxUserDirsBytes = 64 * 1024;

// Guards the two variables below as a pair, so a reader never sees the flag of one call with the
// folder of another.
std::mutex gTestHomeLock;
std::string gTestHome;
bool gHasTestHome = false;

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string WithoutTrailingSlashes(std::string path)
{
    // Stopping at one character keeps the root: "/srv/a//" becomes "/srv/a", while "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool GetPasswordHome(std::string& home)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system names no limit; the size is then only a first guess that
    // the loop below can enlarge.
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit. The buffer doubles until it reaches 1 MiB: from 16384
    // bytes that is at most six doublings, after which a last ERANGE leaves found null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0')
        return false;
    // pw_dir points into buffer, which dies on return, so the text is copied out here.
    home = found->pw_dir;
    return true;
}

/** Home, and whether it is the test's (then the environment's XDG variables do not count). */
bool GetHome(std::string& home, bool& forTesting)
{
    {
        std::lock_guard<std::mutex> guard(gTestHomeLock);
        forTesting = gHasTestHome;
        if (gHasTestHome)
        {
            home = WithoutTrailingSlashes(gTestHome);
            return true;
        }
    }
    // A relative or empty $HOME says nothing: the password entry does.
    if (const char* variable = std::getenv("HOME"); IsAbsolute(variable))
    {
        home = WithoutTrailingSlashes(variable);
        return true;
    }
    if (!GetPasswordHome(home))
        return false;
    home = WithoutTrailingSlashes(home);
    return true;
}

std::string Join(const std::string& folder, const char* name)
{
    // The root already ends in its slash: "/" and ".config" give "/.config", not "//.config".
    return folder == "/" ? folder + name : folder + "/" + name;
}

bool GetPreferences(std::string& home, std::string& preferences)
{
    bool forTesting = false;
    if (!GetHome(home, forTesting))
        return false;
    // Null fails IsAbsolute, so a test home always gets its own ".config" whatever the environment
    // says.
    const char* configHome = forTesting ? nullptr : std::getenv("XDG_CONFIG_HOME");
    preferences = IsAbsolute(configHome) ? WithoutTrailingSlashes(configHome) : Join(home, ".config");
    return true;
}

/** The file's text when it is a regular file of a settings file's size; never waits on a pipe or
    device that stands in its place. */
bool ReadSmallFile(const std::string& path, std::string& text)
{
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        return false;
    struct stat info
    {
    };
    // Type and size are checked on the open descriptor rather than the path, so they describe the
    // very file that is read below.
    bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxUserDirsBytes;
    if (ok)
    {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size())
        {
            const ssize_t got = read(file, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            // End of file or an error ends the loop early; the resize below then cuts text to the
            // bytes that really arrived, and the result is still true.
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        text.resize(done);
    }
    close(file);
    return ok;
}

char* NewText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

bool ReadDocumentsFolder(std::string_view fileText, std::string_view home, std::string& folder)
{
    static constexpr std::string_view kName = "XDG_DOCUMENTS_DIR";
    static constexpr std::string_view kHome = "$HOME";
    bool found = false;
    std::size_t lineStart = 0;
    while (lineStart < fileText.size())
    {
        std::size_t lineEnd = fileText.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = fileText.size();
        std::string_view line = fileText.substr(lineStart, lineEnd - lineStart);
        // Steps over the newline. On a last line without one this is size + 1, which ends the loop
        // as well.
        lineStart = lineEnd + 1;
        std::size_t at = 0;
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        // Only a prefix test: a longer name such as "XDG_DOCUMENTS_DIR2" passes here but fails at
        // the '=' check. A line starting with '#' is dropped here.
        if (line.substr(at, kName.size()) != kName)
            continue;
        at += kName.size();
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at >= line.size() || line[at] != '=')
            continue;
        ++at;
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at >= line.size() || line[at] != '"')
            continue;
        ++at;
        std::string value;
        bool closed = false;
        for (; at < line.size(); ++at)
        {
            // An escaped quote is added to the value instead of closing it. A backslash that ends
            // the line has nothing to escape and is kept, but the value then stays unclosed and is
            // rejected.
            if (line[at] == '\\' && at + 1 < line.size())
                value.push_back(line[++at]);
            else if (line[at] == '"')
            {
                closed = true;
                break;
            }
            else
                value.push_back(line[at]);
        }
        // A null character would cut the path short once it is used as a C string, so such a line
        // is skipped like an unclosed one.
        if (!closed || value.find('\0') != std::string::npos)
            continue;
        // With home "/srv/a/", "$HOME/Docs" gives "/srv/a/Docs". Other forms, such as "Docs" or
        // "$HOMEX", are skipped.
        std::string path;
        if (value == kHome)
            path = std::string(home);
        // A folder that is the home folder itself is how the file turns one off; home still serves.
        else if (value.compare(0, kHome.size() + 1, "$HOME/") == 0)
            path = Join(WithoutTrailingSlashes(std::string(home)), value.substr(kHome.size() + 1).c_str());
        else if (!value.empty() && value[0] == '/')
            path = value;
        else
            continue;
        // Reached with a bad path only through "$HOME" or "$HOME/" forms, when the given home is
        // itself empty or relative.
        if (path.empty() || path[0] != '/')
            continue;
        // No break here: a later valid line overwrites this one, while a later malformed line
        // leaves it standing.
        folder = WithoutTrailingSlashes(path);
        found = true;
    }
    return found;
}

char* GetUserDocumentsPath()
{
    std::string home;
    std::string preferences;
    if (!GetPreferences(home, preferences))
        return nullptr;
    // The default goes in first; a missing file or one without a usable line leaves it unchanged,
    // which is why the parser's result is not checked.
    std::string documents = Join(home, "Documents");
    std::string text;
    if (ReadSmallFile(Join(preferences, "user-dirs.dirs"), text))
        ReadDocumentsFolder(text, home, documents);
    return NewText(documents);
}

char* GetUserHomePath()
{
    std::string home;
    bool forTesting = false;
    return GetHome(home, forTesting) ? NewText(home) : nullptr;
}

char* GetUserPreferencesPath()
{
    std::string home;
    std::string preferences;
    if (!GetPreferences(home, preferences))
        return nullptr;
    return NewText(preferences);
}

void SetHomeFolderForTesting(const char* home)
{
    std::lock_guard<std::mutex> guard(gTestHomeLock);
    gHasTestHome = home != nullptr;
    gTestHome = home != nullptr ? home : "";
}

} // namespace Velmor::Platform::UserFolders
