#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Events/TIArgEventProvider.h"
#include "Velmor/Runtime/IDynamicObject.h"

namespace Velmor::Runtime
{

/** Read-only view of a dictionary of named dynamic objects. */
class IConstDynamicObjectsDictionary
{
public:
    /** What the added and removed events carry; valid only during the notification. */
    struct Entry
    {
        const char* name;
        IDynamicObject* object;
    };
    using EntryEventProvider = Core::TIArgEventProvider<Entry&>;

    /** The object of that name, or null (also for a null name). */
    virtual IDynamicObject* GetObject(const char* name) const = 0;
    /** New iterators that the caller destroys; they walk the entries in the same order and must
        not outlive the dictionary or a change to it. */
    virtual Containers::IConstValueIterator<IDynamicObject*>* CreateIterator() const = 0;
    virtual Containers::IConstValueIterator<const IDynamicObject*>* CreateConstIterator() const = 0;
    virtual Containers::IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
    /** Notified after an object was added. */
    virtual EntryEventProvider& GetObjectAddedEventProvider() = 0;
    /** Notified before an object goes away, while it still exists. */
    virtual EntryEventProvider& GetObjectRemovedEventProvider() = 0;
    virtual ~IConstDynamicObjectsDictionary() = default;
};

} // namespace Velmor::Runtime
