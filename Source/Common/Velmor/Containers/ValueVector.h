#pragma once

#include "Velmor/Containers/ICount.h"
#include "Velmor/Containers/IValueVector.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Ownership/RefCountItemPtr.h"
#include "Velmor/Core/Storage/TDynamicVector.h"

namespace Velmor::Containers
{

namespace Detail
{
inline const char* ReadHolder(const Core::CCharString& holder) noexcept
{
    return holder.GetString();
}
inline void WriteHolder(Core::CCharString& holder, const char* value)
{
    holder.Assign(value, true);
}
template <class U>
Core::IRefCountItem<U>* ReadHolder(const Core::RefCountItemPtr<U>& holder) noexcept
{
    return holder.Get();
}
template <class U>
void WriteHolder(Core::RefCountItemPtr<U>& holder, Core::IRefCountItem<U>* value) noexcept
{
    holder.Share(value);
}
} // namespace Detail

/** A growable list of values of type T kept in holders: owned texts (T const char*, Holder
    CCharString) or shared items (T IRefCountItem<U>*, Holder RefCountItemPtr<U>, one reference
    per slot). Storage follows the step rule with step 1 and is replaced only when its capacity
    changes; slots beyond the count keep their holders until then and show them again when the
    count grows back. No lock. */
template <class T, class Holder>
class ValueVector : public virtual IValueVector<T>, public virtual ICount
{
public:
    ValueVector() = default;
    ValueVector(const ValueVector& other) = default;
    ValueVector& operator=(const ValueVector& other) = default;

    int GetCount() const override { return mItems.GetCount(); }
    T GetValue(int index) const override { return Detail::ReadHolder(mItems[index]); }
    /** Texts are copied; a shared item gets one more reference, the previous one is released. */
    void SetValue(int index, T value) override { Detail::WriteHolder(mItems[index], value); }
    bool SetCount(int count) override { return mItems.SetSize(count, true); }

    Holder& GetHolder(int index) noexcept { return mItems[index]; }
    const Holder& GetHolder(int index) const noexcept { return mItems[index]; }
    int GetCapacity() const noexcept { return mItems.GetCapacity(); }

private:
    Core::TDynamicVector<Holder, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> mItems;
};

} // namespace Velmor::Containers
