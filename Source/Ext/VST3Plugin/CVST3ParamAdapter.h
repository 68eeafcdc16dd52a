#pragma once

#include "Platform/VST3/VST3Types.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/DataModel/TICaptureObject.h"
#include "Velmor/System/CMTEventProvider.h"

#include <atomic>

namespace Velmor::Audio::Plugin
{
class IMIDICCSetting;
}

namespace Velmor::Platform::VST3
{
class IComponentHandler;
}

namespace VelmorExt::VST3Plugin
{

/** One host parameter as the framework's writable parameter object. It keeps the plain value
    and its own copy of the parameter's description, and converts to and from the host's
    normalized values through the parameter's MIDI CC setting (curve and sub-range) and the
    description's position mapper; without a setting, over the description's whole range.
    Framework edits (SetValue inside BeginCapture ... EndCapture) go to the host's component
    handler as beginEdit, performEdit and endEdit, each endEdit to the handler that had the
    beginEdit; host values (SetNormalizedValue) and output values (SetPlainValue) go nowhere.
    The value is one atomic double; the capture flag changes by atomic exchange, so a gesture
    begins and ends once even when threads race. The handler and the setting are borrowed.
    Built once by its collection, which sets it up with Init before sharing it. */
class CVST3ParamAdapter final
    : public virtual Velmor::DataModel::TICaptureObject<double, Velmor::DataModel::Objects::IConstParamInfo>
{
public:
    using IConstParamInfo = Velmor::DataModel::Objects::IConstParamInfo;
    using ParamID = Velmor::Platform::VST3::ParamID;

    CVST3ParamAdapter() = default;
    CVST3ParamAdapter(const CVST3ParamAdapter&) = delete;
    CVST3ParamAdapter& operator=(const CVST3ParamAdapter&) = delete;

    /** Copies the description and takes its default as the value. [main thread, before use] */
    void Init(ParamID identifier, const IConstParamInfo& info, const Velmor::Audio::Plugin::IMIDICCSetting* setting);
    void SetComponentHandler(Velmor::Platform::VST3::IComponentHandler* handler) noexcept;

    Velmor::Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    double GetValue() const override { return mValue.load(std::memory_order_acquire); }
    const IConstParamInfo& GetInfo() const override { return mInfo; }
    const Velmor::DataModel::IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    /** A framework edit: stored, sent to the host as performEdit, notified when it changed. */
    void SetValue(double plain) override;
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCapturing() const override { return mCapturing.load(std::memory_order_acquire) == 1; }
    Velmor::Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Velmor::Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }

    ParamID GetIdentifier() const noexcept { return mIdentifier; }
    double ToNormalized(double plain) const noexcept;
    double ToPlain(double normalized) const noexcept;
    double GetNormalizedValue() const noexcept { return ToNormalized(GetValue()); }
    /** The host's reset value: the description's own default, normalized. */
    double GetDefaultNormalizedValue() const noexcept { return ToNormalized(mInfo.GetDefaultValue()); }
    /** A host value: nothing when it is what the adapter already has or not a number; the plain
        value stored and notified when it changes. Nothing goes back to the host. */
    void SetNormalizedValue(double normalized);
    /** An output value: stored, notified when it changed, nothing sent. */
    void SetPlainValue(double plain);

private:
    void Store(double plain);

    ParamID mIdentifier = 0;
    std::atomic<Velmor::Platform::VST3::IComponentHandler*> mHandler{nullptr};
    // The handler that was sent the open gesture's beginEdit, null when none was.
    std::atomic<Velmor::Platform::VST3::IComponentHandler*> mEditHandler{nullptr};
    Velmor::DataModel::Objects::CParamInfo mInfo;
    const Velmor::Audio::Plugin::IMIDICCSetting* mSetting = nullptr;
    Velmor::System::CMTEventProvider mValueChanged;
    Velmor::System::CMTEventProvider mBeginCapture;
    Velmor::System::CMTEventProvider mEndCapture;
    std::atomic<int> mCapturing{0};
    std::atomic<double> mValue{0.0};
};

} // namespace VelmorExt::VST3Plugin
