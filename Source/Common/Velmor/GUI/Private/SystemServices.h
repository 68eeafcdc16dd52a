#pragma once

#include <string>
#include <vector>

namespace Velmor::GUI::Private
{

/** Runs a program with an argument vector, never through a shell, and answers its exit status
    (-1 when it could not be started). Tests put in one that records. */
class IProgramLauncher
{
public:
    virtual int Run(const std::vector<std::string>& arguments) = 0;
    virtual ~IProgramLauncher() = default;
};

/** The process's launcher (null: the one that spawns and waits). Returns the previous one. */
IProgramLauncher* SetProgramLauncher(IProgramLauncher* launcher);

/** Nothing to prepare on this platform. */
void PrepareApplication();

/** Opens a document, folder or address with the desktop's opener, "xdg-open". Paths and
    addresses come from skins and restored strings, so only these pass: absolute local paths, and
    http, https and mailto addresses; a relative path, a "file:" or other URL, or anything
    beginning with "-" (an option of the opener) is refused. With the application "Finder"
    (exactly) the item's folder is opened, as the nearest to showing the item; other application
    names cannot be chosen through the opener and are ignored. True when the opener exited with
    status 0; false when it is missing. */
bool OpenWithApplication(const char* path, const char* application);

/** The check OpenWithApplication applies. */
bool IsOpenableTarget(const char* path);

} // namespace Velmor::GUI::Private
