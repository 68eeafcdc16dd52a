#pragma once

#include "Velmor/Containers/TextHashMap.h"
#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/Runtime/IDynamicObjectsDictionary.h"

namespace Velmor::Runtime
{

/** Named dynamic objects, each held owned or borrowed, with added and removed events. Used on
    the model or script thread that owns it; no lock; events run on the calling thread. */
class CDynamicObjectsDictionary : public virtual IDynamicObjectsDictionary
{
public:
    using Holder = Core::TOwnership<IDynamicObject>;
    using Map = Containers::TTextHashMap<Holder>;

    CDynamicObjectsDictionary();
    ~CDynamicObjectsDictionary() override;
    CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
    CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;

    IDynamicObject* GetObject(const char* name) const override;
    Containers::IConstValueIterator<IDynamicObject*>* CreateIterator() const override;
    Containers::IConstValueIterator<const IDynamicObject*>* CreateConstIterator() const override;
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;
    EntryEventProvider& GetObjectAddedEventProvider() override;
    EntryEventProvider& GetObjectRemovedEventProvider() override;

    void Clear() override;
    bool AddObject(const char* name, IDynamicObject* object, int owned) override;
    void RemoveObject(const char* name) override;
    IDynamicObject* DetachObject(const char* name, int* owned) override;

    int GetCount() const noexcept { return static_cast<int>(mObjects.size()); }

private:
    /** Notifies removed for the entry, then takes it out of the table; false when a listener
        already removed it. */
    bool Take(const char* name, Holder& taken);

    mutable Map mObjects; // mutable for the writable iterator of a const dictionary
    Core::TArgEventProvider<Entry&> mAdded;
    Core::TArgEventProvider<Entry&> mRemoved;
};

} // namespace Velmor::Runtime
