/*
 * Keeps objects in a hash table by name and tells listeners about each addition and removal. An
 * addition is announced once the entry can be found, a removal while the object still exists.
 * RemoveObject, DetachObject and Clear all go through Take, which notifies first and then moves
 * the holder out; they differ in what happens to that holder afterwards.
 */
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"

#include "Velmor/Containers/TStdConstIterator.h"
#include "Velmor/Containers/TStdConstValueIterator.h"
#include "Velmor/Containers/TStdIterator.h"

#include <string>

namespace Velmor::Runtime
{

CDynamicObjectsDictionary::CDynamicObjectsDictionary() = default;

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
    // Runs while the events are still alive, so removed listeners hear of the remaining objects.
    Clear();
}

IDynamicObject* CDynamicObjectsDictionary::GetObject(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = mObjects.Find(name);
    return found == mObjects.end() ? nullptr : found->second.Get();
}

Containers::IConstValueIterator<IDynamicObject*>* CDynamicObjectsDictionary::CreateIterator() const
{
    return new Containers::TStdIterator<IDynamicObject, Map>(mObjects);
}

Containers::IConstValueIterator<const IDynamicObject*>* CDynamicObjectsDictionary::CreateConstIterator() const
{
    return new Containers::TStdConstIterator<IDynamicObject, Map>(mObjects);
}

Containers::IConstValueIterator<const char*>* CDynamicObjectsDictionary::CreateNamesIterator() const
{
    return new Containers::TStdConstValueIterator<const char*, Map>(mObjects);
}

IConstDynamicObjectsDictionary::EntryEventProvider& CDynamicObjectsDictionary::GetObjectAddedEventProvider()
{
    return mAdded;
}

IConstDynamicObjectsDictionary::EntryEventProvider& CDynamicObjectsDictionary::GetObjectRemovedEventProvider()
{
    return mRemoved;
}

bool CDynamicObjectsDictionary::AddObject(const char* name, IDynamicObject* object, int owned)
{
    // Only exactly 1 means owned; any other value borrows.
    Holder holder(object, owned == 1);
    if (name == nullptr || mObjects.Contains(name))
        return false; // the holder destroys an owned object
    // The event's name points at the key stored in the table, not at the caller's text.
    const auto stored = mObjects.emplace(std::string(name), std::move(holder)).first;
    Entry entry{stored->first.c_str(), object};
    mAdded.Notify(entry);
    return true;
}

bool CDynamicObjectsDictionary::Take(const char* name, Holder& taken)
{
    // The caller's text may be the entry's own name, which goes with the entry.
    const std::string key(name);
    auto found = mObjects.Find(key.c_str());
    if (found == mObjects.end())
        return false;
    Entry entry{found->first.c_str(), found->second.Get()};
    mRemoved.Notify(entry);
    // A listener may have changed the table: look the entry up again.
    found = mObjects.Find(key.c_str());
    if (found == mObjects.end())
        return false;
    // Moved out before the erase, which would otherwise destroy an owned object along with its
    // entry.
    taken = std::move(found->second);
    mObjects.erase(found);
    return true;
}

void CDynamicObjectsDictionary::RemoveObject(const char* name)
{
    if (name == nullptr)
        return;
    Holder taken;
    Take(name, taken); // destroys an owned object when it goes out of scope
}

IDynamicObject* CDynamicObjectsDictionary::DetachObject(const char* name, int* owned)
{
    if (name == nullptr)
        return nullptr;
    Holder taken;
    if (!Take(name, taken))
        return nullptr;
    if (owned != nullptr)
        *owned = taken.IsOwned() ? 1 : 0;
    return taken.Detach();
}

void CDynamicObjectsDictionary::Clear()
{
    // Starts again from the first entry each round, because listeners may change the table and
    // invalidate an iterator. Objects they add meanwhile are removed too.
    while (!mObjects.empty())
    {
        const std::string key = mObjects.begin()->first;
        Holder taken;
        if (!Take(key.c_str(), taken))
            mObjects.erase(key); // a listener took it already
    }
}

} // namespace Velmor::Runtime
