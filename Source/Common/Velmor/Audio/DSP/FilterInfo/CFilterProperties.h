#pragma once

#include "Velmor/Audio/DSP/FilterInfo/CDynamicParamsValues.h"
#include "Velmor/Audio/DSP/FilterInfo/IFilterProperties.h"
#include "Velmor/Containers/ValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"

#include <typeinfo>

namespace Velmor::Audio::DSP
{

class IFilter;

/** One value per input of a processor with a change flag each. Strings, curves, surfaces and
    properties sit in shared holders (several sets may hold one, on different threads: a module's
    background job shares the audio side's items); holders made here count references
    atomically, and the values they hold are never changed while shared. Copies share the
    holders. Sizing allocates; copying changed values and clearing flags do not. */
class CFilterProperties : public virtual IFilterProperties
{
public:
    template <class U>
    using TItems = Containers::ValueVector<Core::IRefCountItem<U>*, Core::RefCountItemPtr<U>>;
    using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

    CFilterProperties() = default;
    CFilterProperties(const CFilterProperties& other) = default;
    CFilterProperties& operator=(const CFilterProperties& other) = default;

    const Containers::IConstValueVector<double>& GetParamsValues() const override { return mParams; }
    const Containers::IConstValueVector<IStringItem*>& GetStrings() const override { return mStrings; }
    const Containers::IConstValueVector<ICurveItem*>& GetCurves() const override { return mCurves; }
    const Containers::IConstValueVector<ISurfaceItem*>& GetSurfaces() const override { return mSurfaces; }
    const Containers::IConstValueVector<IPropertyItem*>& GetCustomProperties() const override { return mProperties; }
    const Containers::IVector<Core::IDirty>& GetDirtyFlags(int kind) const override;

    Containers::IValueVector<double>& GetParamsValues() override { return mParams; }
    Containers::IValueVector<IStringItem*>& GetStrings() override { return mStrings; }
    Containers::IValueVector<ICurveItem*>& GetCurves() override { return mCurves; }
    Containers::IValueVector<ISurfaceItem*>& GetSurfaces() override { return mSurfaces; }
    Containers::IValueVector<IPropertyItem*>& GetCustomProperties() override { return mProperties; }
    Containers::IVector<Core::IDirty>& GetDirtyFlags(int kind) override;

    /** Sizes the five kinds and their flags to the processor's inputs; nothing shrinks, existing
        values keep their index, added slots take no new value. */
    void Resize(const IFilter& filter);
    void Resize(int params, int strings, int curves, int surfaces, int properties);
    /** Sizes as Resize, then stores every input's default (new holders with copies) and sets every
        flag. */
    void SetDefaults(const IFilter& filter);
    /** Releases every held item and empties its slot; counts, parameters and flags stay. */
    void ReleaseValues() noexcept;
    /** Takes each value flagged in source at an index both have (parameters copied, items shared)
        and flags it here; true when anything was taken. */
    bool CopyDirtyFrom(const IConstFilterProperties& source) noexcept;
    /** values as this class when it is exactly one (the usual set: the hand-over's, an
        aggregate's scratch), so that a reader on the audio path can take it in its storage;
        else null. */
    static const CFilterProperties* AsStored(const IConstFilterProperties& values) noexcept
    {
        // The exact type only: a derived class may answer its interface otherwise.
        if (typeid(values) != typeid(CFilterProperties))
            return nullptr;
        return static_cast<const CFilterProperties*>(dynamic_cast<const void*>(&values));
    }
    void ClearDirtyFlags() noexcept;
    /** Clears the listed parameters' flags and every flag of the other kinds. */
    void ClearDirtyFlags(const int* params, int count) noexcept;
    /** The same for two sets, in one walk of the list. */
    static void ClearDirtyFlags(CFilterProperties& first, CFilterProperties& second, const int* params,
                                int count) noexcept;

    /** Stores a new holder with a copy of text and flags it. */
    void SetString(int index, const char* text);
    /** Stores a new holder owning value (may be null for none) and flags it. */
    void SetCustomProperty(int index, DataModel::Objects::IDynamicPropertyValue* value);

    CDynamicParamsValues& GetParams() noexcept { return mParams; }
    const CDynamicParamsValues& GetParams() const noexcept { return mParams; }
    /** The flags of a kind in range as they are stored: the block's hand-over reads and writes
        them one plain load or store each (CDirty's own functions, not the interface's). */
    CDirtyFlags& GetFlags(int kind) noexcept { return mFlags[kind]; }
    const CDirtyFlags& GetFlags(int kind) const noexcept { return mFlags[kind]; }
    /** Total values of a kind. */
    int GetCount(int kind) const noexcept;

private:
    CDynamicParamsValues mParams;
    TItems<const char*> mStrings;
    TItems<const Math::IFunction&> mCurves;
    TItems<const Math::IBinaryFunction&> mSurfaces;
    TItems<const DataModel::Objects::IDynamicPropertyValue&> mProperties;
    CDirtyFlags mFlags[kFilterPropertyKindsCount];
    CDirtyFlags mNoFlags;
};

} // namespace Velmor::Audio::DSP
