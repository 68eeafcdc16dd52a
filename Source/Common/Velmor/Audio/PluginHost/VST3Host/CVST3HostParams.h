#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/Audio/PluginHost/TOwnedVector.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

#include "Platform/VST3/ControllerTypes.h"
#include "Platform/VST3/IEditController.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmor::Audio::VST3Host
{

namespace VST3 = Platform::VST3;
using ICaptureParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

/** One parameter of a hosted VST3 plug-in as a writable model parameter. The controller holds
    the value (read and written in plain units through it); each write also lands in the
    collection's value cell, which the processor sends at its next block. */
class CVST3HostParamAdapter final : public virtual ICaptureParam
{
public:
    class CVST3PositionMapper final : public DataModel::Objects::IParamPositionMapper
    {
    public:
        explicit CVST3PositionMapper(const CVST3HostParamAdapter& owner) noexcept : mOwner(owner) {}
        double ValueToPosition(double value) const override;
        double PositionToValue(double position) const override;
        IParamPositionMapper* Clone() const override { return new CVST3PositionMapper(mOwner); }

    private:
        const CVST3HostParamAdapter& mOwner;
    };

    class CVST3ParamInfoAdapter final : public DataModel::Objects::IConstParamInfo,
                                        public DataModel::Objects::IParamValueToText
    {
    public:
        CVST3ParamInfoAdapter(const CVST3HostParamAdapter& owner, std::string name, std::string unit);
        const char* GetName() const override { return mName.c_str(); }
        const char* GetComment() const override { return mName.c_str(); }
        const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return nullptr; }
        Core::IEventProvider* GetEventProvider() const override { return &mInfoChanged; }
        DataModel::Objects::EParamType GetType() const override;
        const char* GetUnit() const override { return mUnit.c_str(); }
        const IParamValueToText* GetValueToText() const override { return this; }
        const DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override { return &mMapper; }
        double GetMinValue() const override;
        double GetDefaultValue() const override;
        double GetMaxValue() const override;
        void ValueToText(char*& out, double value) const override;
        bool TextToValue(const char* text, double& out) const override;
        IParamValueToText* Clone() const override { return new CVST3ParamInfoAdapter(mOwner, mName, mUnit); }

    private:
        const CVST3HostParamAdapter& mOwner;
        std::string mName;
        std::string mUnit;
        mutable Core::CEventProvider mInfoChanged; // never raised: a hosted parameter's info is fixed
        CVST3PositionMapper mMapper;
    };

    CVST3HostParamAdapter(int index, VST3::IEditController* controller, std::atomic<double>* cell,
                          const VST3::ParameterInfo& info);
    CVST3HostParamAdapter(const CVST3HostParamAdapter&) = delete;
    CVST3HostParamAdapter& operator=(const CVST3HostParamAdapter&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    /** The controller's value in plain units; 0 once cleared. */
    double GetValue() const override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return mInfo; }
    const DataModel::IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    /** A model edit: nothing when the controller already holds it; otherwise stored, set on the
        controller and notified once (an echo of the plug-in's handler raises nothing). */
    void SetValue(double plain) override;
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCapturing() const override { return mCaptured.load() != 0; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }

    /** A write without comparison or event, for the processor's SetParamValue. */
    void WriteDirect(double plain);
    /** The plug-in edited the value: notified unless our own write is in progress. */
    void OnPluginEdit();
    /** Forgets the controller and the value cell. */
    void Clear() noexcept;

    int GetIndex() const noexcept { return mIndex; }
    const VST3::ParameterInfo& GetParameterInfo() const noexcept { return mParameterInfo; }
    VST3::IEditController* GetController() const noexcept { return mController.load(); }

private:
    void Store(VST3::IEditController* controller, double normalized);

    int mIndex;
    VST3::ParameterInfo mParameterInfo;
    std::atomic<VST3::IEditController*> mController;
    System::CMTEventProvider mValueChanged;
    System::CMTEventProvider mBeginCapture;
    System::CMTEventProvider mEndCapture;
    CVST3ParamInfoAdapter mInfo;
    std::atomic<int> mCaptured{0};
    std::atomic<int> mWriting{0};
    std::atomic<std::atomic<double>*> mCell;
};

/** The parameters of one hosted VST3 plug-in: an adapter for every parameter up to the last
    automatable one, and a normalized value cell for every parameter of the controller (the
    processor sends the cells that changed). A cell of a parameter whose info the controller
    refused holds NaN and is never sent. */
class CVST3HostParamsAdapter final
{
public:
    /** The controller may be null: no parameters. */
    explicit CVST3HostParamsAdapter(VST3::IEditController* controller);
    CVST3HostParamsAdapter(const CVST3HostParamsAdapter&) = delete;
    CVST3HostParamsAdapter& operator=(const CVST3HostParamsAdapter&) = delete;
    ~CVST3HostParamsAdapter();

    Containers::IVector<ICaptureParam>& GetParams() noexcept { return mParams; }
    const Containers::IVector<ICaptureParam>& GetParams() const noexcept { return mParams; }
    int GetCount() const noexcept { return mParams.GetCount(); }
    CVST3HostParamAdapter* GetAdapter(int index) noexcept;

    int GetValueCount() const noexcept { return static_cast<int>(mIds.size()); }
    VST3::ParamID GetId(int valueIndex) const noexcept { return mIds[static_cast<std::size_t>(valueIndex)]; }
    VST3::int32 GetFlags(int valueIndex) const noexcept { return mInfos[static_cast<std::size_t>(valueIndex)].flags; }
    VST3::int32 GetStepCount(int valueIndex) const noexcept
    {
        return mInfos[static_cast<std::size_t>(valueIndex)].stepCount;
    }
    VST3::UnitID GetUnitId(int valueIndex) const noexcept { return mInfos[static_cast<std::size_t>(valueIndex)].unitId; }
    std::atomic<double>& GetCell(int valueIndex) noexcept { return mValues[static_cast<std::size_t>(valueIndex)]; }
    double GetNormalized(int valueIndex) const noexcept { return mValues[static_cast<std::size_t>(valueIndex)].load(); }
    /** Stores the value and sets it on the controller; no event. */
    void SetNormalized(int valueIndex, double normalized);
    /** The value-table index of an identifier, -1 when unknown. */
    int FindValueIndex(VST3::ParamID id) const;
    /** The adapter of an automatable identifier, null otherwise. */
    CVST3HostParamAdapter* FindEditable(VST3::ParamID id);
    /** Every cell takes the controller's value (after the plug-in's state changed under it). */
    void SyncFromController();
    /** The plug-in's own edit: the cell takes the value, the adapter raises its event. */
    void OnPerformEdit(VST3::ParamID id, double normalized);
    /** Drops the controller; values read 0 and writes are ignored afterwards. */
    void Clear() noexcept;

private:
    std::atomic<VST3::IEditController*> mController{nullptr};
    PluginHost::TOwnedVector<ICaptureParam, CVST3HostParamAdapter> mParams;
    std::unique_ptr<std::atomic<double>[]> mValues;
    std::vector<VST3::ParamID> mIds;
    std::vector<VST3::ParameterInfo> mInfos; // zeroed where the controller refused

    std::unordered_map<VST3::ParamID, int> mEditMap;
    std::unordered_map<VST3::ParamID, int> mValueMap;
};

} // namespace Velmor::Audio::VST3Host
