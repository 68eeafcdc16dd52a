/*
 * Wraps the fields of one MIDI CC setting as parameter objects that widgets can edit. The
 * constructor makes a wrapper around each getter and setter pair, fills in its range and default,
 * and then stores it behind the general parameter interface. Those over the setting share its
 * changed event, so a value learned from a controller reaches the widgets as well, while "learn"
 * listens to the learner's own event. The curve passes through a small adapter that turns list
 * positions into curve numbers.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CMIDICCSettingParams.h"

#include "Velmor/Audio/Plugin/MIDIControl/IConstMIDICCMessage.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::EParamValueCurve;
using DataModel::Objects::IConstParamInfo;

// Indexed by the numeric value of the curve, so the order must match EParamValueCurve: 0 is "Fast
// 5", 6 is "Linear", 12 is "Slow 5". The number of names must stay kLastCurve + 1.
constexpr const char* kCurveNames[] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1", "Fast", "Linear",
                                       "Slow", "Slow 1", "Slow 2", "Slow 3", "Slow 4", "Slow 5"};
constexpr int kLastCurve = 12;

template <class TOwner, class T>
using TWrapper = DataModel::TCaptureValueWrapper<TOwner, IConstParamInfo, CParamInfo, T, T>;

void SetInfo(CParamInfo& info, EParamType type, double min, double max, double defaultValue)
{
    info.SetMinValue(min);
    info.SetMaxValue(max);
    info.SetDefaultValue(defaultValue);
    info.SetType(type);
}

/** The list position of the setting's curve, for the list widget. */
class CCurveList
{
public:
    explicit CCurveList(CMIDICCSettingParams& params) : mParams(params) {}
    double Get() const { return mParams.GetCurveItem() / static_cast<double>(kLastCurve); }
    void Set(double position)
    {
        // The comparison fails for NaN only, which clamp would pass on to lround. Otherwise the
        // nearest curve is taken: 0.5 gives 6, and 0.3 gives 3.6 and so 4.
        if (position == position)
            mParams.SetCurveItem(static_cast<int>(std::lround(std::clamp(position, 0.0, 1.0) * kLastCurve)));
    }

private:
    CMIDICCSettingParams& mParams;
};

/** Owns its adapter next to the wrapper over it. */
class CCurveParam final : public TWrapper<CCurveList, double>
{
public:
    // The base is built before mList, so it reads the adapter's address while the argument still
    // owns it; moving the pointer afterwards leaves that address valid.
    CCurveParam(std::unique_ptr<CCurveList> list, Core::IEventProvider* changed, Core::ICapture* capture)
        : TWrapper<CCurveList, double>(list.get(), &CCurveList::Get, &CCurveList::Set, changed, capture),
          mList(std::move(list))
    {
    }

private:
    std::unique_ptr<CCurveList> mList;
};
} // namespace

// Gives an empty text, not null, for a curve out of range.
const char* GetResponseCurveName(int curve)
{
    return curve >= 0 && curve <= kLastCurve ? kCurveNames[curve] : "";
}

// An output item past the end, such as 13, becomes curve -1 and so an empty text.
const char* GetResponseListItem(int item, bool isOutput)
{
    return GetResponseCurveName(isOutput ? kLastCurve - item : item);
}

// The ranges are set through the concrete wrapper types, before the members take the objects as
// plain IParamObject.
CMIDICCSettingParams::CMIDICCSettingParams(IMIDICCSetting& setting, IConstMIDICCMessage& source,
                                           const IConstParamInfo* paramInfo, bool isOutput, Core::ICapture* capture)
    : mSetting(setting), mIsOutput(isOutput), mLearner(source, setting, false)
{
    Core::IEventProvider* changed = &setting.GetChangedEvent();
    using CFlag = TWrapper<IMIDICCSetting, bool>;
    using CInt = TWrapper<IMIDICCSetting, int>;
    using CReal = TWrapper<IMIDICCSetting, double>;
    if (isOutput)
    {
        auto* automation = new CFlag(&setting, &IMIDICCSetting::IsAutomationEnabled,
                                     &IMIDICCSetting::SetAutomationEnabled, changed, capture);
        SetInfo(automation->GetInfoForChange(), EParamType::Boolean, 0, 1, 0);
        mAutomation.reset(automation);
    }
    auto* midi = new CFlag(&setting, &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled, changed, capture);
    SetInfo(midi->GetInfoForChange(), EParamType::Boolean, 0, 1, 0);
    mMIDI.reset(midi);
    auto* channel = new CInt(&setting, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel, changed, capture);
    SetInfo(channel->GetInfoForChange(), EParamType::Integer, isOutput ? 1 : 0, 16, isOutput ? 1 : 0);
    mChannel.reset(channel);
    auto* number = new CInt(&setting, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, changed, capture);
    SetInfo(number->GetInfoForChange(), EParamType::Integer, 0, 127, 65);
    mNumber.reset(number);
    auto* curve = new CCurveParam(std::make_unique<CCurveList>(*this), changed, capture);
    // The default 0.5 is the middle of the list: 0.5 * 12 = 6, "Linear".
    SetInfo(curve->GetInfoForChange(), EParamType::Real, 0, 1, 0.5);
    mCurve.reset(curve);
    auto* min = new CReal(&setting, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin, changed, capture);
    auto* max = new CReal(&setting, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax, changed, capture);
    // Each limit defaults to its own end of the parameter's range: for 20 to 20000 "Min" starts at
    // 20 and "Max" at 20000. Without an info both keep what the wrapper gives them.
    if (paramInfo != nullptr)
    {
        const std::string name = paramInfo->GetName() != nullptr ? paramInfo->GetName() : "";
        min->GetInfoForChange().CopyFrom(*paramInfo);
        min->GetInfoForChange().SetName(("Min " + name).c_str());
        min->GetInfoForChange().SetDefaultValue(paramInfo->GetMinValue());
        max->GetInfoForChange().CopyFrom(*paramInfo);
        max->GetInfoForChange().SetName(("Max " + name).c_str());
        max->GetInfoForChange().SetDefaultValue(paramInfo->GetMaxValue());
    }
    mMin.reset(min);
    mMax.reset(max);
    using CLearn = DataModel::TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool, bool,
                                                   Core::IConstEnable, Core::IEnable>;
    // Refers to mLearner, which is declared before the parameters and therefore destroyed after
    // them; keep that order.
    auto* learn = new CLearn(&mLearner, &Core::IConstEnable::IsEnabled, &Core::IEnable::SetEnabled,
                             mLearner.GetEnabledChangedEventProvider(), capture);
    SetInfo(learn->GetInfoForChange(), EParamType::Boolean, 0, 1, 0);
    mLearn.reset(learn);
}

CMIDICCSettingParams::~CMIDICCSettingParams()
{
    // Learning is switched off while the parameters still exist, since the members are destroyed
    // only after this body.
    mLearner.SetEnabled(false);
}

int CMIDICCSettingParams::GetCurveItem() const
{
    return static_cast<int>(mSetting.GetCurve());
}

void CMIDICCSettingParams::SetCurveItem(int item)
{
    // The clamp keeps the cast within the named curves: 15 becomes 12 and -1 becomes 0.
    mSetting.SetCurve(static_cast<EParamValueCurve>(std::clamp(item, 0, kLastCurve)));
}

} // namespace Velmor::Audio::Plugin
