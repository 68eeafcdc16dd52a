/*
 * Lets a set of named objects act as one: a value change in a member raises the group's value
 * event, and overlapping member captures merge into one begin and one end. Members are hooked up
 * when the collection reports them added and unhooked when it reports them removed, so the two
 * handlers must mirror each other. A capture on the group is passed on to the members, whose own
 * events then drive the count.
 */
#include "Velmor/DataModel/Groups/CObjectsGroup.h"

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/ICapture.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel
{

CObjectsGroup::CObjectsGroup()
{
    mObjects.GetObjectAddedEventProvider().AddListener(mOnAdded);
    mObjects.GetObjectRemovedEventProvider().AddListener(mOnRemoved);
}

CObjectsGroup::~CObjectsGroup()
{
    // The members go while mOnRemoved is still registered, so that OnObjectRemoved can unhook
    // them. In the other order they would keep listeners that die with the group.
    Disconnect();
    mObjects.GetObjectAddedEventProvider().PurgeListener(&mOnAdded);
    mObjects.GetObjectRemovedEventProvider().PurgeListener(&mOnRemoved);
}

void CObjectsGroup::Disconnect()
{
    mObjects.Clear();
}

bool CObjectsGroup::AddObject(const char* name, Runtime::IDynamicObject* object)
{
    return mObjects.AddObject(name, object, 0);
}

void CObjectsGroup::RemoveObject(const char* name)
{
    mObjects.RemoveObject(name);
}

void CObjectsGroup::OnObjectAdded(Entry& entry)
{
    if (entry.object == nullptr)
        return;
    // Both interfaces are optional; a member with neither still belongs to the group but raises
    // nothing in it.
    if (auto* value = Runtime::QueryInterfaceAs<Core::IValueChangedEventProvider>(*entry.object))
        value->GetValueChangedEventProvider()->AddListener(mOnValue);
    if (auto* capture = Runtime::QueryInterfaceAs<Core::IConstCapture>(*entry.object))
    {
        capture->GetBeginCaptureEventProvider()->AddListener(mOnBegin);
        capture->GetEndCaptureEventProvider()->AddListener(mOnEnd);
        // This member's begin came before the group was listening, so it is counted here, and its
        // later end finds a match.
        if (capture->IsCapturing())
            OnMemberBeginCapture();
    }
}

void CObjectsGroup::OnObjectRemoved(Entry& entry)
{
    if (entry.object == nullptr)
        return;
    if (auto* value = Runtime::QueryInterfaceAs<Core::IValueChangedEventProvider>(*entry.object))
        value->GetValueChangedEventProvider()->PurgeListener(&mOnValue);
    if (auto* capture = Runtime::QueryInterfaceAs<Core::IConstCapture>(*entry.object))
    {
        capture->GetBeginCaptureEventProvider()->PurgeListener(&mOnBegin);
        capture->GetEndCaptureEventProvider()->PurgeListener(&mOnEnd);
        // The end of this gesture will no longer be heard, so it is counted now; otherwise the
        // group would seem to capture for good.
        if (capture->IsCapturing())
            OnMemberEndCapture();
    }
}

void CObjectsGroup::OnMemberValueChanged()
{
    mValueChanged.Notify();
}

void CObjectsGroup::OnMemberBeginCapture()
{
    // If A begins, B begins, A ends and B ends, the count runs 1, 2, 1, 0: the group notifies at
    // the first begin and the last end only.
    if (mCaptureCount++ == 0)
        mBeginCapture.Notify();
}

void CObjectsGroup::OnMemberEndCapture()
{
    if (mCaptureCount <= 0)
        return; // an end without its begin (a member that was capturing before it joined)
    if (--mCaptureCount == 0)
        mEndCapture.Notify();
}

template <class Method>
void CObjectsGroup::ForEachMemberCapture(Method method)
{
    // Members are collected first: a gesture's listeners may change the group.
    std::vector<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(mObjects.CreateNamesIterator());
    for (iterator->First(); !iterator->IsDone(); iterator->Next())
        names.emplace_back(iterator->GetValue());
    // Each name is looked up again, so a member removed by a listener in the meantime is skipped,
    // as is one that cannot capture.
    for (const std::string& name : names)
        if (Runtime::IDynamicObject* object = mObjects.GetObject(name.c_str()))
            if (auto* capture = Runtime::QueryInterfaceAs<Core::ICapture>(*object))
                (capture->*method)();
}

void CObjectsGroup::BeginCapture()
{
    // The group's count is not touched here; it moves when the members report their begin.
    ForEachMemberCapture(&Core::ICapture::BeginCapture);
}

void CObjectsGroup::EndCapture()
{
    ForEachMemberCapture(&Core::ICapture::EndCapture);
}

} // namespace Velmor::DataModel
