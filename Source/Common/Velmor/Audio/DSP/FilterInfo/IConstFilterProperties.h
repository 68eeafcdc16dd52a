#pragma once

#include "Velmor/Containers/IConstValueVector.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/Core/IDirty.h"
#include "Velmor/Core/Ownership/IRefCountItem.h"

namespace Velmor::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Velmor::Math
namespace Velmor::DataModel::Objects
{
class IDynamicPropertyValue;
}

namespace Velmor::Audio::DSP
{

/** The five kinds of processor inputs, in the order every list of them follows. */
enum class EFilterPropertyKind
{
    Params = 0,
    Strings = 1,
    Curves = 2,
    Surfaces = 3,
    CustomProperties = 4,
};
inline constexpr int kFilterPropertyKindsCount = 5;

using IStringItem = Core::IRefCountItem<const char*>;
using ICurveItem = Core::IRefCountItem<const Math::IFunction&>;
using ISurfaceItem = Core::IRefCountItem<const Math::IBinaryFunction&>;
using IPropertyItem = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

/** One value per input of a processor, each with a change flag: parameters as doubles, the other
    kinds as shared items (a slot may be empty). Indices follow the processor's input
    descriptions. */
class IConstFilterProperties
{
public:
    virtual const Containers::IConstValueVector<double>& GetParamsValues() const = 0;
    virtual const Containers::IConstValueVector<IStringItem*>& GetStrings() const = 0;
    virtual const Containers::IConstValueVector<ICurveItem*>& GetCurves() const = 0;
    virtual const Containers::IConstValueVector<ISurfaceItem*>& GetSurfaces() const = 0;
    virtual const Containers::IConstValueVector<IPropertyItem*>& GetCustomProperties() const = 0;
    /** The flags of a kind (EFilterPropertyKind); none for a kind out of range. */
    virtual const Containers::IVector<Core::IDirty>& GetDirtyFlags(int kind) const = 0;
    virtual ~IConstFilterProperties() = default;
};

/** Whether any flag of the kind is set. */
inline bool HasChanges(const IConstFilterProperties& properties, int kind) noexcept
{
    const Containers::IVector<Core::IDirty>& flags = properties.GetDirtyFlags(kind);
    for (int i = 0; i < flags.GetCount(); ++i)
        if (flags.GetItem(i).IsDirty())
            return true;
    return false;
}

/** Whether any flag of any kind is set. */
inline bool HasChanges(const IConstFilterProperties& properties) noexcept
{
    for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
        if (HasChanges(properties, kind))
            return true;
    return false;
}

} // namespace Velmor::Audio::DSP
