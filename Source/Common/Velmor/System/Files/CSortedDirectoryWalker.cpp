/*
 * Takes a snapshot of a folder through CDirectoryWalker, sorts it and steps a cursor over the
 * result. First has to run before there is anything to read; until then, and after Close, the
 * cursor stands at the end.
 */
#include "Velmor/System/Files/CSortedDirectoryWalker.h"

#include "Velmor/System/Files/CDirectoryWalker.h"

#include <cstring>

namespace Velmor::System
{
namespace
{
int LastDot(const char* s)
{
    const char* dot = std::strrchr(s, '.');
    return dot != nullptr ? static_cast<int>(dot - s) : -1;
}
} // namespace

// mEntries is declared before mCursor and so is constructed first; swapping them would take end()
// of a list not yet built.
CSortedDirectoryWalker::CSortedDirectoryWalker(const char* path, int sortMode)
    : mCursor(mEntries.end()), mPath(path), mSortMode(sortMode)
{
}

bool CSortedDirectoryWalker::ComesBefore(const char* a, const char* b, int sortMode)
{
    if (sortMode != BaseNameOrder)
        return std::strcmp(a, b) < 0;
    // Compare the base names only, unless one of the names has no extension at all.
    const int la = LastDot(a);
    const int lb = LastDot(b);
    const int n = la < lb ? la : lb;
    // "Bass.preset" and "Bass 2.preset" have dots at 4 and 6: the first 4 bytes are equal, so the
    // shorter base name comes first. Equal base names with different extensions tie and keep the
    // order they were read in.
    const int order = n == -1 ? std::strcmp(a, b) : std::strncmp(a, b, static_cast<size_t>(n));
    return order < 0 || (order == 0 && la < lb);
}

bool CSortedDirectoryWalker::IsDone() const
{
    return mCursor == mEntries.end();
}

void CSortedDirectoryWalker::Close()
{
    mCursor = mEntries.end();
}

void CSortedDirectoryWalker::First()
{
    mEntries.clear();
    CDirectoryWalker walker(mPath.GetString());
    for (walker.First(); !walker.IsDone(); walker.Next())
        mEntries.push_back(CEntry{Core::CCharString(walker.GetValue()), walker.IsFolder()});
    // std::list::sort is a stable merge sort.
    const int mode = mSortMode;
    mEntries.sort(
        [mode](const CEntry& a, const CEntry& b) { return ComesBefore(a.name.GetString(), b.name.GetString(), mode); });
    // Taken after the sort, since list iterators stay with their element when it moves.
    mCursor = mEntries.begin();
}

void CSortedDirectoryWalker::Next()
{
    if (mCursor != mEntries.end())
        ++mCursor;
}

const char* CSortedDirectoryWalker::GetValue() const
{
    return mCursor != mEntries.end() ? mCursor->name.GetString() : nullptr;
}

bool CSortedDirectoryWalker::IsFolder() const
{
    return mCursor != mEntries.end() && mCursor->isFolder;
}
} // namespace Velmor::System
