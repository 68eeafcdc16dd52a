#pragma once

#include <atomic>

namespace Velmor::DataModel::Objects
{

/** The default function of a curve or a surface info: an explicit one (owned), or else a
    TConstant of the value axis' default, made by the first reader and forgotten whenever an axis
    changes. Readers may be on several threads (a product's static description read by
    instances created at once), so the made one is set once, atomically; changes come from one
    thread at a time. */
template <class TFunction, class TConstant>
class TInfoDefaultFunction
{
public:
    /** The explicit default, when given, is cloned. */
    explicit TInfoDefaultFunction(const TFunction* function = nullptr)
        : mExplicit(function != nullptr ? function->Clone() : nullptr)
    {
    }
    /** The explicit default only; the other's made one is not shared. */
    TInfoDefaultFunction(const TInfoDefaultFunction& other) : TInfoDefaultFunction(other.mExplicit) {}
    TInfoDefaultFunction& operator=(const TInfoDefaultFunction&) = delete;
    ~TInfoDefaultFunction() { Set(nullptr); }

    /** The explicit default, else the constant of axisDefault. */
    const TFunction* Get(double axisDefault) const
    {
        if (mExplicit != nullptr)
            return mExplicit;
        TFunction* cached = mCached.load(std::memory_order_acquire);
        if (cached != nullptr)
            return cached;
        auto* made = new TConstant(axisDefault);
        // A reader that lost the race takes the winner's function and drops its own.
        if (mCached.compare_exchange_strong(cached, made, std::memory_order_acq_rel))
            return made;
        delete made;
        return cached;
    }
    /** Takes function (owned; null: none) as the explicit default and drops what was held. */
    void Set(TFunction* function)
    {
        Forget();
        delete mExplicit;
        mExplicit = function;
    }
    /** Drops the made default: an axis changed. */
    void Forget() { delete mCached.exchange(nullptr); }

private:
    TFunction* mExplicit = nullptr;
    mutable std::atomic<TFunction*> mCached{nullptr};
};

} // namespace Velmor::DataModel::Objects
