#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"

namespace Velmor::DataModel
{

/** Existing model objects under names of the group's own. The group re-raises every member's
    value change, begins a gesture when the first member begins one and ends it when the last
    member ends, and hands its own gestures to every member. Members are borrowed and never
    released by the group. One thread (the model's); no lock. */
class CObjectsGroup final : public virtual IObjectsGroup
{
public:
    CObjectsGroup();
    ~CObjectsGroup() override;
    CObjectsGroup(const CObjectsGroup&) = delete;
    CObjectsGroup& operator=(const CObjectsGroup&) = delete;

    /** Removes every member. */
    void Disconnect() override;
    const IConstObjectInfo& GetInfo() const override { return mInfo; }
    IObjectInfo& GetInfo() override { return mInfo; }
    const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override { return mObjects; }
    Runtime::IDynamicObjectsDictionary& GetObjects() override { return mObjects; }
    bool AddObject(const char* name, Runtime::IDynamicObject* object) override;
    void RemoveObject(const char* name) override;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCaptureCount > 0; }
    /** BeginCapture on every member that offers ICapture, in dictionary order. */
    void BeginCapture() override;
    void EndCapture() override;

    CObjectInfo& GetInfoObject() noexcept { return mInfo; }

private:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

    void OnObjectAdded(Entry& entry);
    void OnObjectRemoved(Entry& entry);
    void OnMemberValueChanged();
    void OnMemberBeginCapture();
    void OnMemberEndCapture();
    template <class Method>
    void ForEachMemberCapture(Method method);

    CObjectInfo mInfo;
    Runtime::CDynamicObjectsDictionary mObjects;
    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    Core::TArgCommand<CObjectsGroup, Entry&> mOnAdded{this, &CObjectsGroup::OnObjectAdded};
    Core::TArgCommand<CObjectsGroup, Entry&> mOnRemoved{this, &CObjectsGroup::OnObjectRemoved};
    Core::TCommand<CObjectsGroup> mOnValue{this, &CObjectsGroup::OnMemberValueChanged};
    Core::TCommand<CObjectsGroup> mOnBegin{this, &CObjectsGroup::OnMemberBeginCapture};
    Core::TCommand<CObjectsGroup> mOnEnd{this, &CObjectsGroup::OnMemberEndCapture};
    int mCaptureCount = 0;
};

} // namespace Velmor::DataModel
