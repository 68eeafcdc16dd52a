/*
 * Edits and splits '/' separated paths as text, and tests, creates and searches folders on disk.
 * The text side rests on Normalize: GoToParentFolder, MakeAbsolute and MakeRelative run it first,
 * so the last two may have changed the path even when they answer false. CreateFolders and
 * FindFile call themselves, one upwards through missing parents, the other downwards through
 * subfolders.
 */
#include "Velmor/System/Files/CFilePath.h"

#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/System/Files/CDirectoryWalker.h"
#include "Velmor/System/Files/IFindFileCheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Velmor::System
{
namespace
{
// Works on whole segments: "/a/./b/../c" splits into "", "a", ".", "b", ".." and "c"; ".." and "b"
// both become ".", and joining what is left gives "/a/c".
std::string NormalizedText(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    // Without a dot or a doubled separator there is nothing to resolve. A dot in a plain file name
    // only costs the longer way round and changes nothing.
    if (text.find('.') == std::string::npos && text.find("//") == std::string::npos)
        return text;

    // The segments are views into text, which must stay unchanged until result has been built.
    std::vector<std::string_view> segments;
    std::string_view rest(text);
    for (;;)
    {
        const size_t slash = rest.find('/');
        segments.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    // Each ".." cancels the nearest named folder before it; one with none before it stays.
    for (size_t i = 1; i < segments.size(); ++i)
    {
        if (segments[i] != "..")
            continue;
        // The search runs backwards past cancelled and empty segments. In "a/../.." the first ".."
        // uses up "a", so the second finds no name and stays: the result is "..".
        for (size_t j = i; j-- > 0;)
        {
            if (segments[j] == "." || segments[j].empty())
                continue;
            if (segments[j] == "..")
                break;
            segments[j] = ".";
            segments[i] = ".";
            break;
        }
    }
    // The leading '/' shows up only as an empty first segment, which the loop below skips, so it
    // is put back here.
    std::string result = !text.empty() && text[0] == '/' ? "/" : "";
    bool first = true;
    for (std::string_view segment : segments)
    {
        if (segment.empty() || segment == ".")
            continue;
        if (!first)
            result += '/';
        result += segment;
        first = false;
    }
    return result;
}

std::string LowerCase(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool CreateFolderAt(const char* path)
{
    return mkdir(path, 0700) == 0 || errno == EEXIST;
}

// Callers may pass a whole path: a dot in an earlier folder, as in "/x.app/Data", leaves
// ".app/data", which matches no entry. "Synth.VST3" gives ".vst3" and matches.
bool HasBundleExtension(std::string_view name)
{
    static constexpr std::string_view extensions[] = {".app",       ".bundle", ".framework", ".plugin",
                                                      ".component", ".vst",    ".vst3"};
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string extension = LowerCase(std::string(name.substr(dot)));
    return std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions);
}
} // namespace

CFilePath::CFilePath(const char* path) : mPath(path)
{
}

CFilePath& CFilePath::operator=(const char* path)
{
    mPath = path;
    return *this;
}

int CFilePath::Adopt(char* buffer)
{
    return mPath.Adopt(buffer);
}

char* CFilePath::Detach()
{
    return mPath.Detach();
}

bool CFilePath::IsAbsolute() const
{
    return GetPath()[0] == '/';
}

// On an empty path no separator is added, so appending "b" gives the relative "b" and not "/b"; on
// "a" it gives "a/b".
void CFilePath::Append(const char* name)
{
    AddTrailingSeparator();
    mPath.Append(name, false);
}

void CFilePath::AddTrailingSeparator()
{
    const int length = mPath.GetLength();
    if (length > 0 && GetPath()[length - 1] != '/')
        mPath.Append("/", false);
}

void CFilePath::ConvertBackslashes()
{
    std::string text = GetPath();
    if (text.find('\\') == std::string::npos)
        return;
    std::replace(text.begin(), text.end(), '\\', '/');
    mPath = text.c_str();
}

void CFilePath::Normalize()
{
    const std::string text = NormalizedText(GetPath());
    if (text != GetPath())
        mPath = text.c_str();
}

void CFilePath::GoToParentFolder()
{
    Normalize();
    std::string text = GetPath();
    const size_t slash = text.rfind('/');
    // A single segment or a trailing ".." has no named parent in the text, so the step up is
    // written out: "a" becomes "a/..", and ".." becomes "../..". The next Normalize resolves the
    // first of these.
    if (slash == std::string::npos || std::string_view(text).substr(slash + 1) == "..")
        text += text.empty() ? ".." : "/..";
    else
        text.resize(slash == 0 ? 1 : slash);
    mPath = text.c_str();
}

char* CFilePath::GetFolder() const
{
    const std::string_view text(GetPath());
    const size_t slash = text.rfind('/');
    return Core::NewCharBuffer(slash == std::string_view::npos ? std::string_view() : text.substr(0, slash + 1));
}

char* CFilePath::GetExtension() const
{
    const std::string_view text(GetPath());
    const size_t dot = text.rfind('.');
    return Core::NewCharBuffer(dot == std::string_view::npos ? std::string_view() : text.substr(dot));
}

char* CFilePath::GetFileName() const
{
    const std::string_view text(GetPath());
    const size_t slash = text.rfind('/');
    return Core::NewCharBuffer(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

char* CFilePath::GetFileNameWithoutExtension() const
{
    std::string_view text(GetPath());
    const size_t slash = text.rfind('/');
    // The folders are removed first, so that a dot in one of them does not cut the name:
    // "v1.2/kick" gives "kick".
    if (slash != std::string_view::npos)
        text.remove_prefix(slash + 1);
    const size_t dot = text.rfind('.');
    return Core::NewCharBuffer(dot == std::string_view::npos ? text : text.substr(0, dot));
}

// "kick.wav" with "-2" becomes "kick-2.wav".
void CFilePath::InsertBeforeExtension(const char* text)
{
    const int dot = mPath.FindLastChar('.', -1);
    if (dot >= 0 && text != nullptr)
        mPath.Insert(text, dot);
}

bool CFilePath::MakeAbsolute(const char* baseFolder)
{
    Normalize();
    if (IsAbsolute())
        return false;
    // Only the two parts are normalized, not the joined path: base "/a/b/" with "../c" gives
    // "/a/b/../c".
    CFilePath joined(baseFolder);
    joined.Normalize();
    joined.AddTrailingSeparator();
    joined.mPath.Append(mPath, false);
    mPath = joined.mPath;
    return true;
}

bool CFilePath::MakeRelative(const char* baseFolder)
{
    Normalize();
    if (baseFolder == nullptr || baseFolder[0] == '\0')
        return false;
    CFilePath base(LowerCase(baseFolder).c_str());
    base.Normalize();
    // The separator makes the base match whole names only: "/users/me/" is no prefix of
    // "/users/meg/x". A path equal to the base does not match either.
    base.AddTrailingSeparator();
    const std::string_view prefix(base.GetPath());
    // Lowering works byte for byte and keeps the length, so the prefix size also fits the path in
    // its own case: "/Users/Me/Skins/a.png" without the 10 bytes of "/users/me/" is "Skins/a.png".
    const std::string path = LowerCase(GetPath());
    if (!path.starts_with(prefix))
        return false;
    const std::string rest = GetPath() + prefix.size(); // copied before the buffer is replaced
    mPath = rest.c_str();
    return true;
}

bool CFilePath::Exists(const char* path)
{
    return path != nullptr && access(path, F_OK) == 0;
}

// stat follows links, so a link to a folder counts here, unlike in CDirectoryWalker::IsFolder.
bool CFilePath::IsFolder(const char* path)
{
    struct stat status;
    return path != nullptr && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool CFilePath::IsPackage(const char* path)
{
    if (!IsFolder(path))
        return false;
    CFilePath contents(path);
    contents.Append("Contents");
    return HasBundleExtension(path) || IsFolder(contents.GetPath());
}

bool CFilePath::CreateFolder(const char* path)
{
    return path != nullptr && CreateFolderAt(path);
}

// Tries the folder itself first and turns to the parent only on failure. With only "/a" present,
// "/a/b/c" fails, the nested call creates "/a/b", and the second try creates "c".
bool CFilePath::CreateFolders(const char* path)
{
    if (path == nullptr)
        return false;
    if (Exists(path))
        return true;
    CFilePath copy(path);
    copy.Normalize();
    copy.AddTrailingSeparator();
    // text views copy's buffer and must not be used after GoToParentFolder has changed copy.
    const std::string_view text(copy.GetPath());
    // These have no parent left to create, which ends the recursion.
    if (text.empty() || text == "./" || text == "../" || text == "/")
        return false;
    if (CreateFolderAt(path))
        return true;
    // The normalized copy only serves to find the parents; the folder is created as given.
    copy.GoToParentFolder();
    if (!CreateFolders(copy.GetPath()))
        return false;
    return CreateFolderAt(path);
}

// Searches depth first, in the order the walker returns entries, and stops at the first match.
// When check is given it alone decides and name is ignored. Each level of the recursion keeps its
// own folder open.
bool CFilePath::FindFile(const char* folder, const char* name, char** foundPath, bool searchInsidePackages,
                         IFindFileCheck* check)
{
    if (foundPath == nullptr)
        return false;
    *foundPath = nullptr;
    if (folder == nullptr)
        return false;
    CDirectoryWalker walker(folder);
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        // Symbolic links are not folders here, so a link cannot lead the search in circles.
        if (!walker.IsFolder())
            continue;
        // entry points into the walker's current record and is valid until the walker moves on;
        // the nested searches use walkers of their own.
        const char* entry = walker.GetValue();
        if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
            continue;
        CFilePath full(folder);
        full.mPath.Append("/", false);
        full.mPath.Append(entry, false);
        if (IsPackage(full.GetPath()))
        {
            // A bundle is tested before it is entered, so an outer bundle wins over one nested
            // inside it.
            const bool matches =
                check != nullptr ? check->IsFileFound(folder, entry) : name != nullptr && std::strcmp(entry, name) == 0;
            if (matches)
            {
                *foundPath = full.mPath.Duplicate();
                return true;
            }
            if (searchInsidePackages && FindFile(full.GetPath(), name, foundPath, true, check))
                return true;
        }
        else if (FindFile(full.GetPath(), name, foundPath, searchInsidePackages, check))
            return true;
    }
    return false;
}
} // namespace Velmor::System
