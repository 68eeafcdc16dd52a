#pragma once

#include "Velmor/DataModel/Objects/ValueEquality.h"

#include <cstddef>
#include <type_traits>

namespace Velmor::Core
{
template <class T>
class TIArgCommand;
}
namespace Velmor::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
class ICustomPropertyInit;
class CParamInfo;
class CStringInfo;
class CCurveInfo;
class CSurfaceInfo;
class CCustomPropertyInfo;
} // namespace Velmor::DataModel::Objects

namespace Velmor::DataModel
{

/** How a kind's value is written in a state: one number, one text, or a typed record (class
    and fields) of the object it holds. */
enum class EValueSerializer
{
    Number,
    Text,
    TypedRecord
};

// How a kind's starting value is read from its info. Typed kinds also answer the pointer,
// which may be null.
struct CDefaultNumber
{
    template <class CInfo>
    static double Of(const CInfo& info)
    {
        return info.GetDefaultValue();
    }
};

struct CDefaultText
{
    template <class CInfo>
    static const char* Of(const CInfo& info)
    {
        const char* text = info.GetDefaultValue();
        return text != nullptr ? text : "";
    }
};

/** The object the info's default points to: curves and surfaces call it their default function. */
struct CDefaultObject
{
    template <class CInfo>
    static auto* Pointer(const CInfo& info)
    {
        if constexpr (requires { info.GetDefaultFunction(); })
            return info.GetDefaultFunction();
        else
            return info.GetDefaultValue();
    }
    template <class CInfo>
    static const auto& Of(const CInfo& info)
    {
        return *Pointer(info);
    }
};

/** One kind of model object: its info interface and the info class implementing it, the value
    type its objects hold, the equality that decides whether a write is a change, how the
    starting value is read from the info, and, for the kinds holding objects, the stored value
    interface and the initializer a reader may hand new values to. The serializer follows from
    the value type. */
template <class TIInfo, class TInfoClass, class TValue, class TEquals, class TDefault,
          class TInit = Core::TIArgCommand<std::remove_cvref_t<TValue>*>>
struct TObjectKindRow
{
    using IInfo = TIInfo;
    using InfoClass = TInfoClass;
    using ValueType = TValue;
    using Equals = TEquals;
    using Default = TDefault;
    /** The object a typed kind holds (its value type without const and reference). */
    using Stored = std::remove_cvref_t<TValue>;
    using Init = TInit;

    static constexpr EValueSerializer Serializer = std::is_same_v<TValue, double> ? EValueSerializer::Number
                                                   : std::is_same_v<TValue, const char*>
                                                       ? EValueSerializer::Text
                                                       : EValueSerializer::TypedRecord;

    template <class CInfo>
    static ValueType DefaultOf(const CInfo& info)
    {
        return TDefault::Of(info);
    }
};

// The five kinds, in the order the framework lists them everywhere (parameters first).
// clang-format off
using CParamKind = TObjectKindRow<Objects::IConstParamInfo, Objects::CParamInfo, double, Objects::ParamFloatEquals,
                                  CDefaultNumber>;
using CStringKind = TObjectKindRow<Objects::IConstStringInfo, Objects::CStringInfo, const char*, Objects::StringEquals,
                                   CDefaultText>;
using CCurveKind = TObjectKindRow<Objects::IConstCurveInfo, Objects::CCurveInfo, const Math::IFunction&,
                                  Objects::MathFunctionEquals, CDefaultObject>;
using CSurfaceKind = TObjectKindRow<Objects::IConstSurfaceInfo, Objects::CSurfaceInfo, const Math::IBinaryFunction&,
                                    Objects::MathBinaryFunctionEquals, CDefaultObject>;
using CCustomPropertyKind = TObjectKindRow<Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo,
                                           const Objects::IDynamicPropertyValue&, Objects::DynamicPropertyValueEquals,
                                           CDefaultObject, Objects::ICustomPropertyInit>;
// clang-format on

/** The interface identifiers and names of a kind's read-only and writable object interfaces,
    and of the same object seen as a proxy of either. */
struct SObjectKindIds
{
    const char* constObject;
    const char* object;
};

// clang-format off
inline constexpr SObjectKindIds kObjectKindInterfaceIds[] = {
    {"{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}"},
    {"{30196F3F-B5D5-4571-930A-83D3F0E32D16}", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}"},
    {"{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}"},
    {"{72BCFC64-1048-4321-BA13-3A56808BD2F3}", "{98B642F9-935C-4f63-94FD-66A23E6E11B2}"},
    {"{3DBC9638-F75F-40c4-866D-74377031ECC8}", "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}"}};
inline constexpr SObjectKindIds kObjectKindProxyIds[] = {
    {"{BAC12AE3-7DDA-424B-A108-5576161281A6}", "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}"},
    {"{38FB6757-9CDB-44F1-AAF0-873477AE0819}", "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}"},
    {"{C4A61C8A-65F0-4933-8949-A12FDCE557FD}", "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}"},
    {"{91338A77-B291-40CF-8C1F-05E09722D0B5}", "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}"},
    {"{EF6F657A-84DA-4B14-B207-16850C0956A4}", "{2224A92F-9E26-465A-910E-FEF1186B5FF1}"}};
inline constexpr SObjectKindIds kObjectKindInterfaceNames[] = {
    {"IConstCaptureParam", "ICaptureParam"},
    {"IConstCaptureString", "ICaptureString"},
    {"IConstCaptureCurve", "ICaptureCurve"},
    {"IConstCaptureSurface", "ICaptureSurface"},
    {"IConstCaptureCustomProperty", "ICaptureCustomProperty"}};
// clang-format on

/** The kinds for code that must spell one declaration per kind (overloads, named methods):
    X(Word) with the word of the kind's interfaces, IConstCapture<Word> and ICapture<Word>. */
#define VELMOR_FOR_EACH_OBJECT_KIND(X) X(Param) X(String) X(Curve) X(Surface) X(CustomProperty)

/** A list of kinds, and the tag that hands one kind to a visitor. */
template <class... TKinds>
struct TKindList
{
    static constexpr std::size_t Count = sizeof...(TKinds);
};

template <class TKind>
struct TKindTag
{
    using Kind = TKind;
};

using CObjectKinds = TKindList<CParamKind, CStringKind, CCurveKind, CSurfaceKind, CCustomPropertyKind>;
/** The kinds a processor hands over as objects rather than as parameter values. */
using CObjectValueKinds = TKindList<CStringKind, CCurveKind, CSurfaceKind, CCustomPropertyKind>;

/** Calls visit(TKindTag<Kind>{}) for each kind of the list, in its order. */
template <class TList = CObjectKinds, class F>
constexpr void ForEachKind(F&& visit)
{
    [&]<class... TKinds>(TKindList<TKinds...>) { (visit(TKindTag<TKinds>{}), ...); }(TList{});
}

namespace Detail
{
template <class TKind, std::size_t Index>
struct TFoundKind
{
    using Kind = TKind;
    static constexpr std::size_t Position = Index;
};

// No Kind member when the info interface is none of the list's.
template <class IInfo, std::size_t Index, class... TKinds>
struct TFindKind
{
};

template <class IInfo, std::size_t Index, class TFirst, class... TRest>
struct TFindKind<IInfo, Index, TFirst, TRest...>
    : std::conditional_t<std::is_same_v<IInfo, typename TFirst::IInfo>, TFoundKind<TFirst, Index>,
                         TFindKind<IInfo, Index + 1, TRest...>>
{
};

template <class IInfo, class TList>
struct TFindKindIn;

template <class IInfo, class... TKinds>
struct TFindKindIn<IInfo, TKindList<TKinds...>> : TFindKind<IInfo, 0, TKinds...>
{
};
} // namespace Detail

/** The kind row of an info interface, and its place among the five. */
template <class IInfo>
using TKindOf = typename Detail::TFindKindIn<IInfo, CObjectKinds>::Kind;

template <class IInfo>
inline constexpr std::size_t kKindIndex = Detail::TFindKindIn<IInfo, CObjectKinds>::Position;

namespace Detail
{
template <template <class> class TItem, class TKind>
struct TKindSlot
{
    TKindSlot() = default;
    template <class F>
        requires(!std::is_same_v<std::remove_cv_t<F>, TKindSlot>)
    explicit TKindSlot(F& make) : item(make(TKindTag<TKind>{}))
    {
    }
    TItem<TKind> item;
};
} // namespace Detail

/** A member for each kind of a list, made in place: TItem<Kind> for every kind. Default-made and
    copied member by member when the members allow it. */
template <template <class> class TItem, class TList>
class TPerKind;

template <template <class> class TItem, class... TKinds>
class TPerKind<TItem, TKindList<TKinds...>> : private Detail::TKindSlot<TItem, TKinds>...
{
public:
    /** make(TKindTag<Kind>{}) answers each member, made in the list's order. */
    TPerKind() = default;
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TPerKind>)
    explicit TPerKind(F&& make) : Detail::TKindSlot<TItem, TKinds>(make)...
    {
    }

    template <class TKind>
    TItem<TKind>& Get() noexcept
    {
        return static_cast<Detail::TKindSlot<TItem, TKind>&>(*this).item;
    }
    template <class TKind>
    const TItem<TKind>& Get() const noexcept
    {
        return static_cast<const Detail::TKindSlot<TItem, TKind>&>(*this).item;
    }

    /** visit(member, TKindTag<Kind>{}) for each member, in the list's order. */
    template <class F>
    void ForEach(F&& visit)
    {
        (visit(Get<TKinds>(), TKindTag<TKinds>{}), ...);
    }
    template <class F>
    void ForEach(F&& visit) const
    {
        (visit(Get<TKinds>(), TKindTag<TKinds>{}), ...);
    }
};

} // namespace Velmor::DataModel
