#pragma once

#include "Velmor/Audio/PluginHost/TOwnedVector.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

#include "Platform/VST2/AEffect.h"

#include <atomic>
#include <string>

namespace Velmor::Audio::VSTHost
{

namespace VST2 = Platform::VST2;
using ICaptureParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

/** One parameter of a hosted VST 2 plug-in as a writable model parameter: the plug-in's
    normalized value, read and written directly. Writes and gestures go out through the host
    callback as the plug-in's own automation would, so both reach listeners the same way. */
class CVSTHostParamAdapter final : public virtual ICaptureParam
{
public:
    class CVSTParamInfoAdapter final : public DataModel::Objects::IConstParamInfo,
                                       public DataModel::Objects::IParamValueToText
    {
    public:
        explicit CVSTParamInfoAdapter(const CVSTHostParamAdapter& owner);
        CVSTParamInfoAdapter(const CVSTHostParamAdapter& owner, std::string name, std::string label);
        const char* GetName() const override { return mName.c_str(); }
        const char* GetComment() const override { return ""; }
        const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return nullptr; }
        Core::IEventProvider* GetEventProvider() const override { return &mInfoChanged; }
        DataModel::Objects::EParamType GetType() const override { return DataModel::Objects::EParamType::Real; }
        const char* GetUnit() const override { return mLabel.c_str(); }
        const IParamValueToText* GetValueToText() const override { return this; }
        const DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override { return &mMapper; }
        double GetMinValue() const override { return 0.0; }
        double GetDefaultValue() const override { return 0.0; }
        double GetMaxValue() const override { return 1.0; }
        /** The plug-in's display text for its current value; any other value the default way. */
        void ValueToText(char*& out, double value) const override;
        bool TextToValue(const char* text, double& out) const override;
        IParamValueToText* Clone() const override { return new CVSTParamInfoAdapter(mOwner, mName, mLabel); }

    private:
        const CVSTHostParamAdapter& mOwner;
        std::string mName;
        std::string mLabel;
        mutable Core::CEventProvider mInfoChanged; // never raised: names are read once
        DataModel::Objects::CLinearPositionMapper mMapper;
    };

    CVSTHostParamAdapter(VST2::AEffect* effect, VST2::audioMasterCallback callback, int index);
    CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
    CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    double GetValue() const override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return mInfo; }
    const DataModel::IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    /** Sent only when it differs as a float from the plug-in's value. */
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCapturing() const override { return mCaptured.load(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }

    /** What the host callback reports of the plug-in's automation. */
    void OnAutomate() { mValueChanged.Notify(); }
    void OnBeginEdit();
    void OnEndEdit();

    int GetIndex() const noexcept { return mIndex; }
    VST2::AEffect* GetEffect() const noexcept { return mEffect; }
    /** A new instance of the same plug-in in place of the old. [main thread, processing stopped] */
    void SetEffect(VST2::AEffect* effect) noexcept { mEffect = effect; }

private:
    int mIndex;
    VST2::AEffect* mEffect;
    VST2::audioMasterCallback mCallback;
    System::CMTEventProvider mValueChanged;
    System::CMTEventProvider mBeginCapture;
    System::CMTEventProvider mEndCapture;
    std::atomic<bool> mCaptured{false};
    CVSTParamInfoAdapter mInfo;
};

/** The one way a value reaches a plug-in's setParameter, from the model, a state or a preset
    file: NaN is dropped (false), anything else clamped to 0...1. */
bool ToPluginParamValue(double value, float& out) noexcept;
bool SendParamValue(VST2::AEffect* effect, int index, double value) noexcept;

/** All parameters of one hosted VST 2 plug-in, in its order; fixed at construction. */
class CVSTHostParamsAdapter final : public PluginHost::TOwnedVector<ICaptureParam, CVSTHostParamAdapter>
{
public:
    CVSTHostParamsAdapter(VST2::AEffect* effect, VST2::audioMasterCallback callback);
    /** Null outside the parameters. */
    CVSTHostParamAdapter* Find(int index) noexcept;
    /** Every parameter now reads and writes that instance of the same plug-in. */
    void ReplaceEffect(VST2::AEffect* effect) noexcept
    {
        for (int i = 0; i < GetCount(); ++i)
            GetOwnedItem(i).SetEffect(effect);
    }
};

} // namespace Velmor::Audio::VSTHost
