#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

/** The converter's text of a value; "<null>" when it writes none. */
inline std::string TextOf(const Objects::IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(text, value);
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "<null>";
}

/** The text the info's converter gives a value. */
inline std::string TextOf(const Objects::IConstParamInfo& info, double value)
{
    return TextOf(*info.GetValueToText(), value);
}

/** A parameter's text of its own value. */
inline std::string TextOf(const TIConstCaptureObject<double, Objects::IConstParamInfo>& param)
{
    return TextOf(param.GetInfo(), param.GetValue());
}

/** Counts the change notifications of an info; Take answers the count since the last Take. */
struct SNotifyCounter
{
    explicit SNotifyCounter(const IConstObjectInfo& info) : provider(*info.GetEventProvider())
    {
        provider.AddListener(command);
    }
    ~SNotifyCounter() { provider.PurgeListener(&command); }
    int Take()
    {
        const int result = count;
        count = 0;
        return result;
    }
    void Increment() { ++count; }

    Core::IEventProvider& provider;
    int count = 0;
    Core::TCommand<SNotifyCounter> command{this, &SNotifyCounter::Increment};
};

/** Walks a list of names it holds. */
class CNameIterator : public Containers::IConstValueIterator<const char*>
{
public:
    explicit CNameIterator(std::vector<std::string> names) : mNames(std::move(names)) {}
    bool IsDone() const override { return mCursor >= mNames.size(); }
    void Close() override { mCursor = mNames.size(); }
    void First() override { mCursor = 0; }
    void Next() override { ++mCursor; }
    const char* GetValue() const override { return IsDone() ? nullptr : mNames[mCursor].c_str(); }

private:
    std::vector<std::string> mNames;
    std::size_t mCursor = 0;
};

/** The names a factory lists, in its order; none when it gives no iterator. */
inline std::vector<std::string> Names(const Runtime::IClonableNamedObjectsFactory& factory)
{
    std::vector<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> walk(factory.GetNames());
    if (!walk)
        return names;
    for (walk->First(); !walk->IsDone(); walk->Next())
        names.emplace_back(walk->GetValue());
    return names;
}

} // namespace Velmor::DataModel::Testing
