#pragma once

#include "Velmor/Core/CEventProvider.h"
#include "Velmor/DataModel/Objects/CCurveInfo.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/DataModel/Objects/CStringInfo.h"
#include "Velmor/DataModel/Objects/CSurfaceInfo.h"
#include "Velmor/DataModel/Objects/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/IDynamicPropertyValue.h"
#include "Velmor/DataModel/TCaptureObject.h"

namespace Velmor::DataModel::Testing
{

/** Model objects for tests. A parameter of one thread that clamps its writes into its range, as model parameters do. */
class CTestParam final : public TCaptureObject<Objects::IConstParamInfo, Objects::CParamInfo, Core::CEventProvider>
{
public:
    CTestParam(double min, double max, double value)
    {
        GetInfoObject().SetMinValue(min);
        GetInfoObject().SetMaxValue(max);
        UpdateValue(value);
    }

    void SetRange(double min, double max)
    {
        GetInfoObject().SetMinValue(min);
        GetInfoObject().SetMaxValue(max);
    }

protected:
    void DoSetValue(double value) override
    {
        const Objects::CParamInfo& info = GetInfoObject();
        if (value < info.GetMinValue())
            value = info.GetMinValue();
        if (!(value <= info.GetMaxValue()))
            value = info.GetMaxValue();
        TCaptureObject::DoSetValue(value);
    }
};

using CTestString = TCaptureObject<Objects::IConstStringInfo, Objects::CStringInfo, Core::CEventProvider>;
using CTestCurve = TCaptureObject<Objects::IConstCurveInfo, Objects::CCurveInfo, Core::CEventProvider>;
using CTestSurface = TCaptureObject<Objects::IConstSurfaceInfo, Objects::CSurfaceInfo, Core::CEventProvider>;

/** A real parameter info over [min, max] with a default. */
inline Objects::CParamInfo MakeRealInfo(double min, double max, double defaultValue, const char* unit = nullptr)
{
    return Objects::CParamInfo(Objects::EParamType::Real, "axis", unit, nullptr, nullptr, min, max, defaultValue);
}

/** A custom property value that is one number; equal when the numbers are. */
class CNumberValue final : public Objects::IDynamicPropertyValue
{
public:
    explicit CNumberValue(double number) : number(number) {}
    void* QueryInterface(const char*) override { return nullptr; }
    const void* QueryInterface(const char*) const override { return nullptr; }
    IDynamicPropertyValue* Clone() const override { return new CNumberValue(number); }
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        auto* same = dynamic_cast<const CNumberValue*>(&other);
        return same != nullptr && same->number == number;
    }
    const char* GetTypeId() const override { return "{number}"; }
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

    double number;
};

} // namespace Velmor::DataModel::Testing
