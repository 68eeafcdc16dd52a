#pragma once

#include "Velmor/Core/Events/CEventProviderWrapper.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

#include <algorithm>
#include <vector>

namespace Velmor::AppEngine
{

/** A read-only model object that shows one of several others, chosen by an index: its value,
    description, value changes and edit gestures are those of the selected source. CInfo is the
    info class that mirrors the selected source's info (CopyFrom of the source's info interface);
    EmptyValue answers the value shown without a selection. Sources are borrowed and must outlive
    the selector or be let go by Disconnect. One thread; no lock. */
template <class T, class IInfo, class CInfo, T (*EmptyValue)()>
class TConstCaptureObjectSelector : public virtual DataModel::TIConstCaptureObject<T, IInfo>,
                                    public virtual Core::IDisconnect
{
public:
    using ISource = DataModel::TIConstCaptureObject<T, IInfo>;

    TConstCaptureObjectSelector() : mInfoListener(this, &TConstCaptureObjectSelector::CopySelectedInfo) {}
    ~TConstCaptureObjectSelector() override { TConstCaptureObjectSelector::Disconnect(); }
    TConstCaptureObjectSelector(const TConstCaptureObjectSelector&) = delete;
    TConstCaptureObjectSelector& operator=(const TConstCaptureObjectSelector&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    T GetValue() const override
    {
        const ISource* source = Selected();
        return source != nullptr ? source->GetValue() : EmptyValue();
    }
    const IInfo& GetInfo() const override { return mInfo; }
    const DataModel::IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override
    {
        const ISource* source = Selected();
        return source != nullptr && source->IsCapturing();
    }

    void AddSource(ISource* source) { mSources.push_back(source); }
    int GetSelectedIndex() const { return mIndex; }
    int GetSourceCount() const { return static_cast<int>(mSources.size()); }

    void SetSelectedIndex(int index)
    {
        index = std::clamp(index, -1, GetSourceCount() - 1);
        if (index == mIndex)
            return;
        if (ISource* old = Selected())
            old->GetInfo().GetEventProvider()->PurgeListener(&mInfoListener);
        const bool wasCapturing = IsCapturing();
        mIndex = index;
        ISource* source = Selected();
        mValueChanged.SetWrappedEventProvider(source != nullptr ? source->GetValueChangedEventProvider() : nullptr);
        mBeginCapture.SetWrappedEventProvider(source != nullptr ? source->GetBeginCaptureEventProvider() : nullptr);
        mEndCapture.SetWrappedEventProvider(source != nullptr ? source->GetEndCaptureEventProvider() : nullptr);
        if (source != nullptr)
            source->GetInfo().GetEventProvider()->AddListener(&mInfoListener);
        CopySelectedInfo();
        // Listeners see one consistent gesture across the switch.
        if (wasCapturing)
        {
            mValueChanged.Notify();
            if (!IsCapturing())
                mEndCapture.Notify();
        }
        else
        {
            if (IsCapturing())
                mBeginCapture.Notify();
            mValueChanged.Notify();
        }
    }

    void Disconnect() override
    {
        if (ISource* old = Selected())
            old->GetInfo().GetEventProvider()->PurgeListener(&mInfoListener);
        mValueChanged.SetWrappedEventProvider(nullptr);
        mBeginCapture.SetWrappedEventProvider(nullptr);
        mEndCapture.SetWrappedEventProvider(nullptr);
        mSources.clear();
        mIndex = -1;
    }

private:
    ISource* Selected() const { return mIndex >= 0 && mIndex < GetSourceCount() ? mSources[mIndex] : nullptr; }
    void CopySelectedInfo()
    {
        if (const ISource* source = Selected())
            mInfo.CopyFrom(source->GetInfo());
        else
            mInfo = CInfo();
    }

    Core::CEventProviderWrapper mValueChanged;
    Core::CEventProviderWrapper mBeginCapture;
    Core::CEventProviderWrapper mEndCapture;
    CInfo mInfo;
    Core::TCommand<TConstCaptureObjectSelector> mInfoListener;
    std::vector<ISource*> mSources;
    int mIndex = -1;
};

} // namespace Velmor::AppEngine
