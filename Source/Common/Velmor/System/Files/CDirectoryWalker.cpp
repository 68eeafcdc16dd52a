/*
 * Walks one folder through a POSIX directory stream that First opens and Next closes after the
 * last entry, so an open stream means there is a current entry.
 */
#include "Velmor/System/Files/CDirectoryWalker.h"

namespace Velmor::System
{
CDirectoryWalker::CDirectoryWalker(const char* path) : mPath(path)
{
}

CDirectoryWalker::~CDirectoryWalker()
{
    Close();
}

bool CDirectoryWalker::IsDone() const
{
    return mFolder == nullptr;
}

void CDirectoryWalker::Close()
{
    if (mFolder != nullptr)
        closedir(mFolder);
    mFolder = nullptr;
    mCurrent = nullptr;
}

void CDirectoryWalker::First()
{
    Close();
    mFolder = opendir(mPath.GetString());
    if (mFolder == nullptr)
        return;
    Next();
}

void CDirectoryWalker::Next()
{
    if (mFolder == nullptr)
        return;
    // The entry belongs to the stream, so a name from GetValue must be copied if it is to outlive
    // the next Next or Close.
    mCurrent = readdir(mFolder);
    if (mCurrent == nullptr)
        Close();
}

const char* CDirectoryWalker::GetValue() const
{
    return mCurrent != nullptr ? mCurrent->d_name : nullptr;
}

bool CDirectoryWalker::IsFolder() const
{
    return mCurrent != nullptr && mCurrent->d_type == DT_DIR;
}
} // namespace Velmor::System
