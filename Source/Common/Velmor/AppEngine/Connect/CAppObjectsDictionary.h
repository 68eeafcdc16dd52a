#pragma once

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"

namespace Velmor::AppEngine
{

/** Model objects by exact, case-sensitive identifier, each owned or borrowed, over the
    framework's dynamic-objects dictionary; an identifier added twice is refused and reported to
    the message log as an error. Used on the model's thread; no lock. */
class CAppObjectsDictionary final : public virtual IAppObjectsDictionary
{
public:
    explicit CAppObjectsDictionary(Core::IMessageLog* log = nullptr) noexcept : mLog(log) {}
    ~CAppObjectsDictionary() override;
    CAppObjectsDictionary(const CAppObjectsDictionary&) = delete;
    CAppObjectsDictionary& operator=(const CAppObjectsDictionary&) = delete;

    Runtime::IDynamicObject* GetObject(const char* id) const override { return mObjects.GetObject(id); }
    Containers::IConstValueIterator<Runtime::IDynamicObject*>* CreateIterator() const override
    {
        return mObjects.CreateIterator();
    }
    Containers::IConstValueIterator<const Runtime::IDynamicObject*>* CreateConstIterator() const override
    {
        return mObjects.CreateConstIterator();
    }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return mObjects.CreateNamesIterator();
    }
    EntryEventProvider& GetObjectAddedEventProvider() override { return mObjects.GetObjectAddedEventProvider(); }
    EntryEventProvider& GetObjectRemovedEventProvider() override { return mObjects.GetObjectRemovedEventProvider(); }

    Core::IMessageLog* GetMessageLog() const override { return mLog; }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

    void Clear() override { mObjects.Clear(); }
    /** A taken identifier: false, an owned object released at once, and the error
        "'<id>' : this object identifier already exists, use another identifier." logged. */
    bool AddObject(const char* id, Runtime::IDynamicObject* object, int owned) override;
    void RemoveObject(const char* id) override { mObjects.RemoveObject(id); }
    Runtime::IDynamicObject* DetachObject(const char* id, int* owned) override
    {
        return mObjects.DetachObject(id, owned);
    }

    int GetCount() const noexcept { return mObjects.GetCount(); }

private:
    Runtime::CDynamicObjectsDictionary mObjects;
    Core::IMessageLog* mLog;
};

} // namespace Velmor::AppEngine
