#pragma once

#include <dirent.h>

namespace Velmor::Testing
{

/** The threads of this process now. */
inline int CountThreads()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task"))
    {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(tasks);
    }
    return count;
}

} // namespace Velmor::Testing
