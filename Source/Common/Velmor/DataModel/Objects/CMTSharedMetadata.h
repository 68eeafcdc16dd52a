#pragma once

#include "Velmor/DataModel/Objects/Curves/CMTCaptureCurve.h"
#include "Velmor/DataModel/Objects/Properties/CMTCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CMTCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CMTCaptureSurface.h"
#include "Velmor/DataModel/Objects/CNamedObjectsFactoryAggregate.h"
#include "Velmor/DataModel/IReadableNamedObjects.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"
#include "Velmor/System/Threads/CMutexThreadInvoker.h"

#include <memory>
#include <semaphore>

namespace Velmor::DataModel::Objects
{

/** The standard metadata of a model object info: named thread-safe model objects ("locked",
    "max_slope", ...) that all share the invoker's lock, plus optional further factories that are
    asked first. Objects are added while the owner is being built; the adders return the new
    object (still owned here), or null when the name is taken. Copies re-create every object
    from its info and current value; listeners are not copied.
    GetObject hands out the own objects only as thread-safe proxies (the extra argument is the
    caller's thread invoker, or null for a proxy that refreshes when read); their calls run at
    once under the shared lock.

    A copy shares its source's objects until either of them hands one out (GetObject, FindObject,
    GetLock, an adder): that one then takes a copy of its own first, and objects once handed out
    are never shared, so no write reaches another copy. Every parameter of every instance carries
    a copy of the same few items, most never asked for. Names, HasObject and GetObjectToRead
    answer from what is shared. */
class CMTSharedMetadata : public Runtime::IClonableNamedObjectsFactory, public IReadableNamedObjects
{
public:
    CMTSharedMetadata();
    CMTSharedMetadata(const CMTSharedMetadata& other);
    CMTSharedMetadata& operator=(const CMTSharedMetadata&) = delete;
    ~CMTSharedMetadata() override;

    void* GetObject(const char* name, const char* interfaceId, void* extra) const override;
    /** The further factories first, then whether a proxy of the own object can be made. */
    bool HasObject(const char* name, const char* interfaceId) const override;
    /** Own names first, then the further factories' names. */
    Containers::IConstValueIterator<const char*>* GetNames() const override;
    IClonableNamedObjectsFactory* Clone() const override;
    /** A proxy like GetObject's, without taking a copy of shared objects. */
    void* GetObjectToRead(const char* name, const char* interfaceId) const override;

    /** Appends a clone of factory (null is ignored); it is consulted before the own objects. */
    void AddMetadataFactory(const Runtime::IClonableNamedObjectsFactory& factory);

    /** The own object registered under name, or null; stays owned here. */
    const Runtime::IDynamicObject* FindObject(const char* name) const;
    Core::ILock& GetLock();

    CMTCaptureParam* AddConstParam(const char* name, const IConstParamInfo& info);
    CMTCaptureParam* AddParam(const char* name, const IConstParamInfo& info);
    CMTCaptureString* AddConstString(const char* name, const IConstStringInfo& info);
    CMTCaptureString* AddString(const char* name, const IConstStringInfo& info);
    CMTCaptureCurve* AddConstCurve(const char* name, const IConstCurveInfo& info);
    CMTCaptureCurve* AddCurve(const char* name, const IConstCurveInfo& info);
    CMTCaptureSurface* AddConstSurface(const char* name, const IConstSurfaceInfo& info);
    CMTCaptureSurface* AddSurface(const char* name, const IConstSurfaceInfo& info);
    CMTCaptureCustomProperty* AddConstProperty(const char* name, const IConstCustomPropertyInfo& info);
    CMTCaptureCustomProperty* AddProperty(const char* name, const IConstCustomPropertyInfo& info);

    /** Read-only "locked", on (1). */
    CMTCaptureParam* AddConstLockedParam();
    /** Writable "locked". */
    CMTCaptureParam* AddLockedParam(bool locked);
    /** Writable "lock_context". */
    CMTCaptureString* AddLockContextString(const char* text);
    /** Read-only "persistence_context". */
    CMTCaptureString* AddPersistenceContextString(const char* text);
    /** Read-only "is_reference", yes (1). */
    CMTCaptureParam* AddIsReferenceParam();
    /** Read-only "max_slope" over 0..maximum, set to maximum. */
    CMTCaptureParam* AddMaxSlopeParam(double maximum);

    /** Whether this metadata's objects are still shared with a copy (for tests). */
    bool SharesObjects() const;

private:
    struct SBody;
    explicit CMTSharedMetadata(std::shared_ptr<SBody> body);
    /** The objects as they are now, shared or not. */
    std::shared_ptr<SBody> Body() const;
    /** The objects, this metadata's own from now on. */
    SBody& Own() const;
    template <class CObject, class IInfo>
    CObject* Add(const char* name, const IInfo& info, bool writable);

    // Guards mBody itself, not what it points to. A semaphore of one: a word where a mutex takes
    // five, as every parameter description of every instance carries a copy.
    mutable std::binary_semaphore mBodyGuard{1};
    mutable std::shared_ptr<SBody> mBody;
};

} // namespace Velmor::DataModel::Objects
