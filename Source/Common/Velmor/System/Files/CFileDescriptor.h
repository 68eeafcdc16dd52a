#pragma once

#include <unistd.h>

#include <utility>

namespace Velmor::System
{

/** Owns an open file descriptor (or -1) and closes it. */
class CFileDescriptor
{
public:
    explicit CFileDescriptor(int fd = -1) noexcept : mFd(fd) {}
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    ~CFileDescriptor() { Reset(-1); }

    int Get() const noexcept { return mFd; }
    /** Gives the descriptor up without closing it. */
    int Release() noexcept { return std::exchange(mFd, -1); }
    void Reset(int fd) noexcept
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }

private:
    int mFd;
};

} // namespace Velmor::System
