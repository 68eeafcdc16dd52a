#include "Velmor/Audio/PluginHost/VSTHost/VSTEntryCalls.h"

#include <atomic>
#include <mutex>

namespace Velmor::Audio::VSTHost
{

namespace
{

std::mutex gEntryLock;
std::atomic<int> gCurrentId{0};
// How deep this thread is in entry calls: above 0 it holds the lock already.
thread_local int tEntryDepth = 0;

/** Takes the lock on the outermost call only and gives the identifier back on the way out. */
class CEntryScope
{
public:
    explicit CEntryScope(int pluginId) : mOuterId(gCurrentId.load())
    {
        if (tEntryDepth == 0)
            mLock = std::unique_lock<std::mutex>(gEntryLock);
        ++tEntryDepth;
        gCurrentId = pluginId;
    }
    ~CEntryScope()
    {
        gCurrentId = tEntryDepth > 1 ? mOuterId : 0;
        --tEntryDepth;
    }
    CEntryScope(const CEntryScope&) = delete;
    CEntryScope& operator=(const CEntryScope&) = delete;

private:
    int mOuterId;
    std::unique_lock<std::mutex> mLock;
};

} // namespace

void RunEntryCall(int pluginId, const std::function<void()>& call)
{
    const CEntryScope scope(pluginId);
    call();
}

int GetCurrentEntryId()
{
    return gCurrentId.load();
}

} // namespace Velmor::Audio::VSTHost
