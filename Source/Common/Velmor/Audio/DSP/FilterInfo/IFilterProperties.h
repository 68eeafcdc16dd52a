/*
 * Adds write access to a processor's input values and their change flags. The writable getters
 * differ from the inherited ones only in constness and would hide them by name; the using
 * declarations keep both overloads visible, so a const object gives the read-only collections and
 * a non-const one the writable collections.
 */
#pragma once

#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProperties.h"
#include "Velmor/Containers/IValueVector.h"

namespace Velmor::Audio::DSP
{

/** Writable input values. Writing a shared item takes a reference of its own. */
class IFilterProperties : public virtual IConstFilterProperties
{
public:
    using IConstFilterProperties::GetCurves;
    using IConstFilterProperties::GetCustomProperties;
    using IConstFilterProperties::GetDirtyFlags;
    using IConstFilterProperties::GetParamsValues;
    using IConstFilterProperties::GetStrings;
    using IConstFilterProperties::GetSurfaces;

    virtual Containers::IValueVector<double>& GetParamsValues() = 0;
    virtual Containers::IValueVector<IStringItem*>& GetStrings() = 0;
    virtual Containers::IValueVector<ICurveItem*>& GetCurves() = 0;
    virtual Containers::IValueVector<ISurfaceItem*>& GetSurfaces() = 0;
    virtual Containers::IValueVector<IPropertyItem*>& GetCustomProperties() = 0;
    virtual Containers::IVector<Core::IDirty>& GetDirtyFlags(int kind) = 0;
};

} // namespace Velmor::Audio::DSP
