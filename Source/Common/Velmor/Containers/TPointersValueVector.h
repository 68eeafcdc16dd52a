#pragma once

#include "Velmor/Containers/ICount.h"
#include "Velmor/Containers/IValueVector.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"

namespace Velmor::Containers
{

/** A growable list of objects seen by reference and not owned (output curves of a processor):
    each must outlive its slot. New slots are empty; reading an empty slot is a caller error. */
template <class I>
class TPointersValueVector : public virtual IValueVector<const I&>, public virtual ICount
{
public:
    int GetCount() const override { return mItems.GetCount(); }
    const I& GetValue(int index) const override { return *mItems[index]; }
    void SetValue(int index, const I& value) override { mItems[index] = &value; }
    bool SetCount(int count) override
    {
        const int oldCount = mItems.GetCount();
        if (!mItems.SetSize(count, true))
            return false;
        for (int i = oldCount; i < count; ++i)
            mItems[i] = nullptr;
        return true;
    }

    const I* GetPointer(int index) const noexcept { return mItems[index]; }
    void SetPointer(int index, const I* value) noexcept { mItems[index] = value; }

private:
    Core::TDynamicVector<const I*, Core::CStepGrowthStrategy, Core::TMemoryCopier> mItems;
};

} // namespace Velmor::Containers
