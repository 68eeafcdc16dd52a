#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Text/CCharString.h"

#include <dirent.h>

namespace Velmor::System
{
/** Iterates over the entries of one folder in the order the file system returns them, "." and
    ".." included. A folder that cannot be opened gives an empty iteration. One thread at a time. */
class CDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CDirectoryWalker(const char* path);
    CDirectoryWalker(const CDirectoryWalker&) = delete;
    CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;

    bool IsDone() const override;
    void Close() override;
    void First() override;
    void Next() override;
    /** The current entry's name; null when there is none. */
    const char* GetValue() const override;
    /** Closes a folder that is still open. */
    ~CDirectoryWalker() override;

    /** True for an entry the file system types as a directory. An untyped entry or a symbolic
        link to a folder is not a folder here. */
    virtual bool IsFolder() const;

private:
    DIR* mFolder = nullptr;
    const dirent* mCurrent = nullptr;
    Core::CCharString mPath;
};
} // namespace Velmor::System
