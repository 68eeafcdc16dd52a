#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Velmor::Audio::Plugin::Detail
{

/** Read-only values that instances describe alike, kept while one of them reads them: an
    instance's value is swapped for one already kept that is the same, so the instances share
    it, and the last one to go frees it. Looked up under a lock, from any thread. */
template <class T>
class TSharedWhileUsed
{
public:
    /** The kept value that same(kept, *made) finds alike, else made, kept from now. */
    template <class Same>
    std::shared_ptr<const T> Share(std::shared_ptr<const T> made, Same&& same)
    {
        const std::lock_guard<std::mutex> guard(mLock);
        std::erase_if(mKept, [](const std::weak_ptr<const T>& kept) { return kept.expired(); });
        for (const std::weak_ptr<const T>& kept : mKept)
            if (std::shared_ptr<const T> alike = kept.lock(); alike != nullptr && same(*alike, *made))
                return alike;
        mKept.push_back(made);
        return made;
    }

private:
    std::mutex mLock;
    std::vector<std::weak_ptr<const T>> mKept;
};

} // namespace Velmor::Audio::Plugin::Detail
