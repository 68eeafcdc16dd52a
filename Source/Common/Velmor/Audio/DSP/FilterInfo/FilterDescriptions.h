#pragma once

// The collections in which a processor describes its inputs and outputs: infos held by value,
// read through their read-only interfaces. Copies are deep.

#include "Velmor/Containers/IConstVector.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"

#include <memory>

namespace Velmor::Audio::DSP
{

template <class T, class I>
using TDescriptions = CoreUtilities::TDynamicCollection<T, I, Containers::IConstVector<I>>;

using CParamInfos = TDescriptions<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
using CStringInfos = TDescriptions<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
using CCurveInfos = TDescriptions<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
using CSurfaceInfos = TDescriptions<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
using CCustomPropertyInfos =
    TDescriptions<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>;

/** A module's own collection of one kind, made on its first write: most modules describe
    themselves through shared tables and hold none, so an empty one costs a pointer. Reads of
    one never written see an empty collection shared by the process. Copies are deep. */
template <class T, class I>
class TLazyDescriptions
{
public:
    using Collection = TDescriptions<T, I>;

    TLazyDescriptions() = default;
    TLazyDescriptions(const TLazyDescriptions& other)
        : mOwn(other.mOwn != nullptr ? std::make_unique<Collection>(*other.mOwn) : nullptr)
    {
    }
    TLazyDescriptions& operator=(const TLazyDescriptions&) = delete;

    /** What was written, or the empty collection. [any thread] */
    const Collection& Get() const noexcept { return mOwn != nullptr ? *mOwn : Empty(); }
    /** The collection to write, made first when there is none. */
    Collection& Own()
    {
        if (mOwn == nullptr)
            mOwn = std::make_unique<Collection>();
        return *mOwn;
    }
    /** Frees what was written. */
    void Release() noexcept { mOwn.reset(); }

    // The writes of module constructors, as on the collection itself.
    operator Collection&() { return Own(); }
    bool SetSize(int count, bool allowShrink) { return Own().SetSize(count, allowShrink); }
    T& operator[](int index) { return Own()[index]; }
    int GetCount() const noexcept { return Get().GetCount(); }

private:
    static const Collection& Empty() noexcept
    {
        static const Collection empty;
        return empty;
    }

    std::unique_ptr<Collection> mOwn;
};

/** Resizes target to source's count (keeping leading entries, shrinking when smaller) and
    copies every entry from the source's read-only interface. */
template <class T, class I>
void CopyDescriptions(TDescriptions<T, I>& target, const Containers::IConstVector<I>& source)
{
    if (&source == &target)
        return;
    const int count = source.GetCount();
    target.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        target[i].CopyFrom(source.GetItem(i));
}

template <class T, class I>
void CopyDescriptions(TLazyDescriptions<T, I>& target, const Containers::IConstVector<I>& source)
{
    CopyDescriptions(target.Own(), source);
}

} // namespace Velmor::Audio::DSP
