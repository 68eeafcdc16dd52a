#pragma once

#include "Velmor/Core/ILock.h"

namespace Velmor::Core
{

/** Holds a lock for its own scope. The lock is borrowed and must outlive the guard. */
class CAutoLock
{
public:
    explicit CAutoLock(ILock& lock) : mLock(&lock) { mLock->Lock(); }
    virtual ~CAutoLock() { mLock->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    ILock* mLock;
};

} // namespace Velmor::Core
