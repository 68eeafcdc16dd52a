/*
 * Keeps named metadata objects in a body that several metadata copies may share until one of them
 * needs its own. Paths that may lead to a write, such as GetObject, FindObject, GetLock and the
 * adders, go through Own, which detaches a shared body by deep copy and marks it as handed out.
 * Read paths take a counted snapshot through Body and leave the sharing as it is. Two guards are
 * at work: the semaphore protects the pointer to the body, while the invoker's lock inside the
 * body protects the dictionary and its objects. Lookups ask the further factories before the
 * body's own objects.
 */
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"

#include "Velmor/Containers/TConstValueIteratorMux.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/Runtime/CDynamicObject.h"

#include <atomic>

namespace Velmor::DataModel::Objects
{

namespace
{

// Builds the info of a two-state parameter over 0..1; a default of true becomes 1.0 and false
// becomes 0.0.
CParamInfo MakeSwitchInfo(const char* name, const char* comment, const char* texts, bool defaultValue)
{
    return CParamInfo(EParamType::Boolean, name, "", comment, new CEnumToText(texts, 0), 0.0, 1.0,
                      defaultValue ? 1.0 : 0.0);
}

} // namespace

/** The objects and what guards them. Written only while one metadata holds it (see Own). */
struct CMTSharedMetadata::SBody
{
    SBody() = default;
    /** A copy of every object of other, with its access and current value, made under
        other's lock; the further factories cloned. */
    explicit SBody(const SBody& other);
    SBody& operator=(const SBody&) = delete;
    ~SBody()
    {
        further.reset();
        objects.Clear();
    }

    template <class CObject, class IInfo>
    CObject* Add(const char* name, const IInfo& info, bool writable);
    template <class CObject, class IInfo>
    bool CopyEntry(const char* name, const Runtime::IDynamicObject& source);

    // Before the objects, which take its lock: it goes last.
    mutable System::CMutexThreadInvoker invoker;
    Runtime::CDynamicObjectsDictionary objects;
    std::unique_ptr<CNamedObjectsFactoryAggregate> further;
    // Some object went out for writing (or may have): copies of this body must be deep.
    std::atomic<bool> handedOut{false};
};

// The new body starts with handedOut false whatever other's flag says, because nobody has a
// pointer into it yet. Add takes the new body's lock while other's is held; that nesting cannot
// deadlock, as no other thread can reach a body under construction.
CMTSharedMetadata::SBody::SBody(const SBody& other)
{
    Core::CAutoLock lock(other.invoker.GetLock());
    if (other.further)
        further = std::make_unique<CNamedObjectsFactoryAggregate>(*other.further);

    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(other.objects.CreateNamesIterator());
    if (!names)
        return;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* name = names->GetValue();
        const Runtime::IDynamicObject* source = other.objects.GetObject(name);
        if (source == nullptr)
            continue;
        // Writable kinds first, so that a writable object stays writable in the copy.
        CopyEntry<CMTCaptureParam, IConstParamInfo>(name, *source) ||
            CopyEntry<CMTCaptureString, IConstStringInfo>(name, *source) ||
            CopyEntry<CMTCaptureCurve, IConstCurveInfo>(name, *source) ||
            CopyEntry<CMTCaptureSurface, IConstSurfaceInfo>(name, *source) ||
            CopyEntry<CMTCaptureCustomProperty, IConstCustomPropertyInfo>(name, *source);
    }
}

// Returns whether the source is of this kind, not whether it was copied: a match ends the search
// even if Add returned null. QueryInterface yields an untyped pointer, so each cast must name
// exactly the interface whose identifier was asked for.
template <class CObject, class IInfo>
bool CMTSharedMetadata::SBody::CopyEntry(const char* name, const Runtime::IDynamicObject& source)
{
    using Kind = TCaptureObjectKind<IInfo>;
    using ValueType = typename Kind::ValueType;
    if (const void* found = source.QueryInterface(Kind::ObjectId))
    {
        const auto& object = *static_cast<const TICaptureObject<ValueType, IInfo>*>(found);
        // Add leaves the copy at its info's default; the source's current value then replaces it.
        if (CObject* copy = Add<CObject>(name, object.GetInfo(), true))
            copy->SetValue(object.GetValue());
        return true;
    }
    if (const void* found = source.QueryInterface(Kind::ConstObjectId))
    {
        const auto& object = *static_cast<const TIConstCaptureObject<ValueType, IInfo>*>(found);
        if (CObject* copy = Add<CObject>(name, object.GetInfo(), false))
            copy->SetValue(object.GetValue());
        return true;
    }
    return false;
}

// Creates an object on this body's lock and registers it under name. Returns null for a null or
// taken name, or when the dynamic wrapper cannot be made or registered. The result has the
// concrete type even for a read-only entry, so the creator can still set its value.
template <class CObject, class IInfo>
CObject* CMTSharedMetadata::SBody::Add(const char* name, const IInfo& info, bool writable)
{
    using Kind = TCaptureObjectKind<IInfo>;
    using ValueType = typename Kind::ValueType;
    if (name == nullptr)
        return nullptr;
    Core::CAutoLock lock(invoker.GetLock());
    // The dictionary would release a newcomer under a taken name: keep the pointer we return valid.
    if (objects.GetObject(name) != nullptr)
        return nullptr;

    auto* object = new CObject(&invoker.GetLock());
    object->GetInfoObject().CopyFrom(info);
    // Must follow the info copy, since the default is read from the object's own info: for a
    // parameter over 0..1 with default 1, the object starts at 1.
    object->SetValue(Kind::DefaultOf(object->GetInfoObject()));

    // Metadata objects need neither a persistency policy nor property initializers.
    const CDynamicObjectContext context;
    Runtime::IDynamicObject* dynamic = nullptr;
    // The same object is registered either way; the interface chosen here decides whether users of
    // the dictionary can write to it. CopyEntry later reads this choice back through
    // QueryInterface.
    if (writable)
        dynamic = CreateDynamicObject(context, static_cast<TICaptureObject<ValueType, IInfo>*>(object), true);
    else
        dynamic = CreateDynamicObject(context, static_cast<TIConstCaptureObject<ValueType, IInfo>*>(object), true);
    if (dynamic == nullptr)
    {
        // No wrapper has taken the object over, so it is still ours to delete.
        delete object;
        return nullptr;
    }
    if (!objects.AddObject(name, dynamic, 1))
        return nullptr;
    return object;
}

namespace
{
/** Holds a metadata's body guard for its scope. */
class CBodyGuard
{
public:
    // Blocks until the semaphore is free. It is not recursive: code that holds the guard must not
    // call Body, Own or SharesObjects on the same metadata, or it waits for itself forever.
    explicit CBodyGuard(std::binary_semaphore& guard) noexcept : mGuard(guard) { mGuard.acquire(); }
    ~CBodyGuard() { mGuard.release(); }
    CBodyGuard(const CBodyGuard&) = delete;
    CBodyGuard& operator=(const CBodyGuard&) = delete;

private:
    std::binary_semaphore& mGuard;
};
} // namespace

CMTSharedMetadata::CMTSharedMetadata() : mBody(std::make_shared<SBody>())
{
}

CMTSharedMetadata::CMTSharedMetadata(std::shared_ptr<SBody> body) : mBody(std::move(body))
{
}

// Takes other's body as a counted snapshot and keeps it unless objects were handed out. For
// example, after AddLockedParam on M, a copy A of M is deep; A's new body is not handed out, so a
// copy B of A shares it. The new metadata's pointer needs no guard here, as no other thread can
// see it yet.
CMTSharedMetadata::CMTSharedMetadata(const CMTSharedMetadata& other)
    : IClonableNamedObjectsFactory(), IReadableNamedObjects(), mBody(other.Body())
{
    // A body that handed objects out may still be written through them: it is copied, not shared.
    if (mBody->handedOut.load(std::memory_order_acquire))
        mBody = std::make_shared<SBody>(*mBody);
}

CMTSharedMetadata::~CMTSharedMetadata() = default;

// Returns a counted copy of the pointer, so the body outlives the call even if Own replaces mBody
// on another thread meanwhile.
std::shared_ptr<CMTSharedMetadata::SBody> CMTSharedMetadata::Body() const
{
    const CBodyGuard guard(mBodyGuard);
    return mBody;
}

// Detaches at most once. Say A and B share a body, count 2: B's first Own copies it and marks the
// copy, which leaves A alone with the original, count 1; A's first Own then marks that one without
// copying. Readers' snapshots count as holders too, so a copy may also be made while one is merely
// being read. The deep copy runs under the guard, so concurrent callers wait for it and get the
// same body.
CMTSharedMetadata::SBody& CMTSharedMetadata::Own() const
{
    const CBodyGuard guard(mBodyGuard);
    if (!mBody->handedOut.load(std::memory_order_acquire))
    {
        // Another holder can only appear through this metadata, under the guard; one that let
        // go did so with a release that the fence pairs with.
        if (mBody.use_count() > 1)
            mBody = std::make_shared<SBody>(*mBody);
        std::atomic_thread_fence(std::memory_order_acquire);
        mBody->handedOut.store(true, std::memory_order_release);
    }
    // Once handed out, a body is never shared again, so it stays this metadata's.
    return *mBody;
}

// An iterator from GetNames or a read in progress holds the body too and counts as sharing.
bool CMTSharedMetadata::SharesObjects() const
{
    const CBodyGuard guard(mBodyGuard);
    return mBody.use_count() > 1;
}

// Calls Own before the lookup because the caller may write through the result, so even a lookup
// that finds nothing detaches the body. The further factories are asked without the invoker's
// lock, which covers only the body's own objects.
void* CMTSharedMetadata::GetObject(const char* name, const char* interfaceId, void* extra) const
{
    SBody& body = Own();
    if (body.further)
    {
        if (void* object = body.further->GetObject(name, interfaceId, extra))
            return object;
    }
    Core::CAutoLock lock(body.invoker.GetLock());
    return CNamedObjectsMTProxyFactory(body.objects, body.invoker).GetObject(name, interfaceId, extra);
}

// Follows GetObject's order but uses the snapshot, so the body stays shared and is not marked as
// handed out. Callers must only read through the result, since a write would show in every
// metadata that shares the body.
void* CMTSharedMetadata::GetObjectToRead(const char* name, const char* interfaceId) const
{
    const std::shared_ptr<SBody> body = Body();
    if (body->further)
    {
        if (void* object = GetMetadataObjectToRead(*body->further, name, interfaceId))
            return object;
    }
    Core::CAutoLock lock(body->invoker.GetLock());
    return CNamedObjectsMTProxyFactory(body->objects, body->invoker).GetObject(name, interfaceId, nullptr);
}

bool CMTSharedMetadata::HasObject(const char* name, const char* interfaceId) const
{
    const std::shared_ptr<SBody> body = Body();
    if (body->further && body->further->HasObject(name, interfaceId))
        return true;
    Core::CAutoLock lock(body->invoker.GetLock());
    return CNamedObjectsMTProxyFactory(body->objects, body->invoker).HasObject(name, interfaceId);
}

namespace
{
/** Names over a body that may be shared: the iterator keeps it alive while it lives. */
template <class Body>
class TBodyNames final : public Containers::IConstValueIterator<const char*>
{
public:
    // Takes over names, which walks the dictionary inside body.
    TBodyNames(std::shared_ptr<Body> body, Containers::IConstValueIterator<const char*>* names)
        : mBody(std::move(body)), mNames(names)
    {
    }
    void First() override { mNames->First(); }
    void Next() override { mNames->Next(); }
    bool IsDone() const override { return mNames->IsDone(); }
    void Close() override { mNames->Close(); }
    const char* GetValue() const override { return mNames->GetValue(); }

private:
    std::shared_ptr<Body> mBody; // before the names: they go first
    std::unique_ptr<Containers::IConstValueIterator<const char*>> mNames;
};
} // namespace

// Own names come first although lookups ask the further factories first. The two are joined only
// when both iterators exist; otherwise the existing one is returned alone, or null if there is
// neither. The caller owns the result.
Containers::IConstValueIterator<const char*>* CMTSharedMetadata::GetNames() const
{
    const std::shared_ptr<SBody> body = Body();
    std::unique_ptr<Containers::IConstValueIterator<const char*>> own;
    {
        Core::CAutoLock lock(body->invoker.GetLock());
        if (Containers::IConstValueIterator<const char*>* names = body->objects.CreateNamesIterator())
            own = std::make_unique<TBodyNames<SBody>>(body, names);
    }
    std::unique_ptr<Containers::IConstValueIterator<const char*>> further(
        body->further ? body->further->GetNames() : nullptr);
    if (own && further)
        return new Containers::TConstValueIteratorMux<const char*>(std::move(own), std::move(further));
    return own ? own.release() : further.release();
}

// Cheap while nothing was handed out, since the clone then only shares the body.
Runtime::IClonableNamedObjectsFactory* CMTSharedMetadata::Clone() const
{
    return new CMTSharedMetadata(*this);
}

void CMTSharedMetadata::AddMetadataFactory(const Runtime::IClonableNamedObjectsFactory& factory)
{
    // Adding a factory changes the body, so it must be this metadata's own; otherwise the factory
    // would appear in every copy that shares it.
    SBody& body = Own();
    if (!body.further)
        body.further = std::make_unique<CNamedObjectsFactoryAggregate>();
    body.further->Add(factory.Clone());
}

const Runtime::IDynamicObject* CMTSharedMetadata::FindObject(const char* name) const
{
    // Checked before Own, so that a null name does not detach the body.
    if (name == nullptr)
        return nullptr;
    // The returned pointer is used after the lock is released, so it must point into a body that
    // is not shared and will not be replaced.
    SBody& body = Own();
    Core::CAutoLock lock(body.invoker.GetLock());
    return body.objects.GetObject(name);
}

// Own fixes the body first. The lock of a shared body would stop guarding this metadata's objects
// as soon as a later call detached them.
Core::ILock& CMTSharedMetadata::GetLock()
{
    return Own().invoker.GetLock();
}

template <class CObject, class IInfo>
CObject* CMTSharedMetadata::Add(const char* name, const IInfo& info, bool writable)
{
    // The body is detached and marked even when the add then fails, for example on a taken name.
    return Own().Add<CObject>(name, info, writable);
}

CMTCaptureParam* CMTSharedMetadata::AddConstParam(const char* name, const IConstParamInfo& info)
{
    return Add<CMTCaptureParam>(name, info, false);
}

CMTCaptureParam* CMTSharedMetadata::AddParam(const char* name, const IConstParamInfo& info)
{
    return Add<CMTCaptureParam>(name, info, true);
}

CMTCaptureString* CMTSharedMetadata::AddConstString(const char* name, const IConstStringInfo& info)
{
    return Add<CMTCaptureString>(name, info, false);
}

CMTCaptureString* CMTSharedMetadata::AddString(const char* name, const IConstStringInfo& info)
{
    return Add<CMTCaptureString>(name, info, true);
}

CMTCaptureCurve* CMTSharedMetadata::AddConstCurve(const char* name, const IConstCurveInfo& info)
{
    return Add<CMTCaptureCurve>(name, info, false);
}

CMTCaptureCurve* CMTSharedMetadata::AddCurve(const char* name, const IConstCurveInfo& info)
{
    return Add<CMTCaptureCurve>(name, info, true);
}

CMTCaptureSurface* CMTSharedMetadata::AddConstSurface(const char* name, const IConstSurfaceInfo& info)
{
    return Add<CMTCaptureSurface>(name, info, false);
}

CMTCaptureSurface* CMTSharedMetadata::AddSurface(const char* name, const IConstSurfaceInfo& info)
{
    return Add<CMTCaptureSurface>(name, info, true);
}

CMTCaptureCustomProperty* CMTSharedMetadata::AddConstProperty(const char* name, const IConstCustomPropertyInfo& info)
{
    return Add<CMTCaptureCustomProperty>(name, info, false);
}

CMTCaptureCustomProperty* CMTSharedMetadata::AddProperty(const char* name, const IConstCustomPropertyInfo& info)
{
    return Add<CMTCaptureCustomProperty>(name, info, true);
}

CMTCaptureParam* CMTSharedMetadata::AddConstLockedParam()
{
    return AddConstParam("locked", MakeSwitchInfo("Locked", "Item is Locked when loading presets", "Off;On", true));
}

// Uses the same name as AddConstLockedParam, so on one metadata the first of the two calls wins
// and the other returns null.
CMTCaptureParam* CMTSharedMetadata::AddLockedParam(bool locked)
{
    return AddParam("locked",
                    MakeSwitchInfo("Locked", "If true, item is Locked when loading presets", "Off;On", locked));
}

CMTCaptureString* CMTSharedMetadata::AddLockContextString(const char* text)
{
    return AddString("lock_context", CStringInfo("Lock Context", "", text));
}

CMTCaptureString* CMTSharedMetadata::AddPersistenceContextString(const char* text)
{
    return AddConstString("persistence_context", CStringInfo("Persistence Context", "", text));
}

CMTCaptureParam* CMTSharedMetadata::AddIsReferenceParam()
{
    return AddConstParam(
        "is_reference",
        MakeSwitchInfo("Is Reference Type", "Object can be cloned without much memory usage", "No;Yes", true));
}

CMTCaptureParam* CMTSharedMetadata::AddMaxSlopeParam(double maximum)
{
    // The last three numbers are minimum, maximum and default: a maximum of 24 gives the range
    // 0..24 and, as Add starts at the default, the value 24.
    return AddConstParam("max_slope",
                         CParamInfo(EParamType::Real, "Max Parameter Slope", "", "", nullptr, 0.0, maximum, maximum));
}

} // namespace Velmor::DataModel::Objects
