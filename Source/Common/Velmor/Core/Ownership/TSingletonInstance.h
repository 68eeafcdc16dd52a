#pragma once

namespace Velmor::Core
{

/** One counted use of a process-wide object of class T: the first use of the process creates
    it, the last give-back destroys it. TLock guards the count and the pointer (Lock, Unlock).
    Each holder takes at most one use; its destruction gives the use back. The object itself is
    shared without a lock: it must be safe to use from every holder's thread. */
template <class T, class TLock>
class TSingletonInstance
{
public:
    TSingletonInstance() noexcept = default;
    TSingletonInstance(const TSingletonInstance&) = delete;
    TSingletonInstance& operator=(const TSingletonInstance&) = delete;
    ~TSingletonInstance() { Release(); }

    /** Takes this holder's use when it has none yet; answers the shared object. */
    T& Acquire()
    {
        CShared& shared = Shared();
        shared.lock.Lock();
        if (!mAcquired)
        {
            mAcquired = true;
            if (shared.count++ == 0)
                shared.instance = new T;
        }
        T& instance = *shared.instance;
        shared.lock.Unlock();
        return instance;
    }

    /** Gives the use back; the last one destroys the object (outside the lock, so that its
        teardown may wait for threads that take other uses meanwhile). */
    void Release()
    {
        if (!mAcquired)
            return;
        mAcquired = false;
        CShared& shared = Shared();
        T* destroyed = nullptr;
        shared.lock.Lock();
        if (--shared.count == 0)
        {
            destroyed = shared.instance;
            shared.instance = nullptr;
        }
        shared.lock.Unlock();
        delete destroyed;
    }

    bool IsAcquired() const noexcept { return mAcquired; }
    /** The shared object while this holder has a use, else null. */
    T* Get() const
    {
        if (!mAcquired)
            return nullptr;
        CShared& shared = Shared();
        shared.lock.Lock();
        T* instance = shared.instance;
        shared.lock.Unlock();
        return instance;
    }

    /** The number of uses taken in the process. */
    static int GetUseCount()
    {
        CShared& shared = Shared();
        shared.lock.Lock();
        const int count = shared.count;
        shared.lock.Unlock();
        return count;
    }

private:
    struct CShared
    {
        TLock lock;
        T* instance = nullptr;
        int count = 0;
    };

    static CShared& Shared()
    {
        static CShared shared;
        return shared;
    }

    bool mAcquired = false;
};

} // namespace Velmor::Core
