#pragma once

#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

namespace Velmor::DataModel
{

/** The value type, info interface and kind of a model object interface, read-only or writable. */
template <class TObject>
struct TModelObjectTraits;

template <class T, class IInfo>
struct TModelObjectTraits<TIConstCaptureObject<T, IInfo>>
{
    using ValueType = T;
    using Info = IInfo;
    using Kind = TCaptureObjectKind<IInfo>;
};

template <class T, class IInfo>
struct TModelObjectTraits<TICaptureObject<T, IInfo>> : TModelObjectTraits<TIConstCaptureObject<T, IInfo>>
{
};

} // namespace Velmor::DataModel
