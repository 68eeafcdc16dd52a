#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/CCapturedSources.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectWrapper.h"

namespace Velmor::DataModel::Objects
{

/** A read-only parameter whose value is a function object (a curve or a surface) read at the
    values of kArgs parameters. It raises value-changed whenever a source changes and computes
    the value only when asked; its info is a copy of one axis of the function's info; it is in a
    gesture while any source is. Sources are borrowed: disconnect before they go. Model thread
    only. Source slot 0 is the function, slot 1 + i the argument i. */
template <class TFunction, class TFunctionInfo, int kArgs>
class TFunctionValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;

    TFunctionValueParam(const TFunctionValueParam&) = delete;
    TFunctionValueParam& operator=(const TFunctionValueParam&) = delete;

    void Disconnect() override
    {
        AttachFunction(nullptr);
        for (int arg = 0; arg < kArgs; ++arg)
            AttachArgument(arg, nullptr);
    }
    const IConstParamInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    /** The function at the arguments' values; the info's default while a source is missing. */
    double GetValue() const override
    {
        if (mFunction == nullptr)
            return mInfo.GetDefaultValue();
        for (const IConstParam* arg : mArgs)
            if (arg == nullptr)
                return mInfo.GetDefaultValue();
        if constexpr (kArgs == 1)
            return mFunction->GetValue().Evaluate(mArgs[0]->GetValue());
        else
            return mFunction->GetValue().Evaluate(mArgs[0]->GetValue(), mArgs[1]->GetValue());
    }
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mSources.IsCapturing(); }

protected:
    using IConstFunctionObject = TIConstCaptureObject<const TFunction&, TFunctionInfo>;
    /** The axis of the function's info that the parameter's info copies. */
    using Axis = const IConstParamInfo& (TFunctionInfo::*)() const;

    /** Attaches nothing: the derived constructor attaches its sources. */
    explicit TFunctionValueParam(Axis axis) : mAxis(axis) {}
    ~TFunctionValueParam() override { TFunctionValueParam::Disconnect(); }

    void AttachFunction(IConstFunctionObject* function)
    {
        if (mFunction != nullptr)
            mFunction->GetObjectInfo().GetEventProvider()->PurgeListener(&mInfoCommand);
        mSources.Attach(0, function);
        mFunction = function;
        if (mFunction == nullptr)
            return;
        OnFunctionInfoChanged();
        mFunction->GetObjectInfo().GetEventProvider()->AddListener(&mInfoCommand);
    }
    void AttachArgument(int arg, IConstParam* param)
    {
        mSources.Attach(1 + arg, param);
        mArgs[arg] = param;
    }

private:
    void OnSourceValueChanged() { mValueChanged.Notify(); }
    void OnFunctionInfoChanged()
    {
        if (mFunction != nullptr)
            mInfo.CopyFrom((mFunction->GetInfo().*mAxis)());
    }

    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    IConstFunctionObject* mFunction = nullptr;
    IConstParam* mArgs[kArgs] = {};
    CParamInfo mInfo;
    Axis mAxis;
    Core::TCommand<TFunctionValueParam> mValueCommand{this, &TFunctionValueParam::OnSourceValueChanged};
    Core::TCommand<TFunctionValueParam> mInfoCommand{this, &TFunctionValueParam::OnFunctionInfoChanged};
    CCapturedSources mSources{1 + kArgs, mValueCommand, mBeginCapture, mEndCapture};
};

} // namespace Velmor::DataModel::Objects
