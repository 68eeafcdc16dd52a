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

} // namespace Velmor::Audio::DSP
