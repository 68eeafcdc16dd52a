/*
 * Keeps one run loop pointer for the whole module behind a mutex: setting a context swaps it,
 * acquiring hands out a counted copy.
 */
#include "Platform/VST3/HostRunLoop.h"

#include "Platform/VST3/IRunLoop.h"

#include <mutex>

namespace Velmor::Platform::VST3
{

namespace
{

std::mutex gLock;
IRunLoop* gRunLoop = nullptr;

} // namespace

void SetModuleHostContext(FUnknown* context)
{
    void* found = nullptr;
    if (context != nullptr && context->queryInterface(IRunLoop::iid.data(), &found) != kResultOk)
        found = nullptr;
    IRunLoop* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLock);
        previous = gRunLoop;
        gRunLoop = static_cast<IRunLoop*>(found);
    }
    // Released after the lock has ended, so a release that re-entered these functions would not
    // deadlock on the non-recursive mutex.
    if (previous != nullptr)
        previous->release();
}

IRunLoop* AcquireModuleHostRunLoop()
{
    std::lock_guard<std::mutex> lock(gLock);
    // Counted under the lock, so a concurrent swap cannot drop the kept reference between reading
    // the pointer and adding to it.
    if (gRunLoop != nullptr)
        gRunLoop->addRef();
    return gRunLoop;
}

} // namespace Velmor::Platform::VST3
