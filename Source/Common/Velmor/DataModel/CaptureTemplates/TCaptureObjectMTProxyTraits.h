#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/DataModel/Objects/ValueEquality.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectKind.h"
#include "Velmor/DataModel/CaptureTemplates/TModelObjectTraits.h"

#include <type_traits>

namespace Velmor::DataModel
{

/** What a multi-thread proxy takes from the read-only interface of the object it mirrors: the
    value type, the info interface and the cache that keeps the proxy's own copy of the value
    (a number, a text buffer of its own or a clone, compared by the kind's equality). */
template <class TIConst>
struct TCaptureObjectMTProxyTraits
{
    using ValueType = typename TModelObjectTraits<TIConst>::ValueType;
    using IInfo = typename TModelObjectTraits<TIConst>::Info;
    using Kind = TCaptureObjectKind<IInfo>;
    using CCache = Core::TValue<ValueType, Core::CEventProvider, typename Kind::Equals>;

    /** After a write the proxy reads the source's value back, since the source may have kept
        something else (a clamped number). Functions are the exception: their equality is
        identity, so reading back would only clone the written function once more. */
    static constexpr bool ReadsBackWrites = !std::is_same_v<typename Kind::Equals, Objects::MathFunctionEquals> &&
                                            !std::is_same_v<typename Kind::Equals, Objects::MathBinaryFunctionEquals>;
};

} // namespace Velmor::DataModel
