#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"

#include "Velmor/Containers/TConstValueIteratorMux.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/Runtime/CDynamicObject.h"

namespace Velmor::DataModel::Objects
{

namespace
{

CParamInfo MakeSwitchInfo(const char* name, const char* comment, const char* texts, bool defaultValue)
{
    return CParamInfo(EParamType::Boolean, name, "", comment, new CEnumToText(texts, 0), 0.0, 1.0,
                      defaultValue ? 1.0 : 0.0);
}

} // namespace

CMTSharedMetadata::CMTSharedMetadata() = default;

CMTSharedMetadata::CMTSharedMetadata(const CMTSharedMetadata& other) : IClonableNamedObjectsFactory()
{
    Core::CAutoLock lock(other.mInvoker.GetLock());
    if (other.mFurtherFactories)
        mFurtherFactories = std::make_unique<CNamedObjectsFactoryAggregate>(*other.mFurtherFactories);

    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(other.mObjects.CreateNamesIterator());
    if (!names)
        return;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* name = names->GetValue();
        const Runtime::IDynamicObject* source = other.mObjects.GetObject(name);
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

CMTSharedMetadata::~CMTSharedMetadata()
{
    mFurtherFactories.reset();
    mObjects.Clear();
}

template <class CObject, class IInfo>
bool CMTSharedMetadata::CopyEntry(const char* name, const Runtime::IDynamicObject& source)
{
    using Kind = TCaptureObjectKind<IInfo>;
    using ValueType = typename Kind::ValueType;
    if (const void* found = source.QueryInterface(Kind::ObjectId))
    {
        const auto& object = *static_cast<const TICaptureObject<ValueType, IInfo>*>(found);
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

template <class CObject, class IInfo>
CObject* CMTSharedMetadata::Add(const char* name, const IInfo& info, bool writable)
{
    using Kind = TCaptureObjectKind<IInfo>;
    using ValueType = typename Kind::ValueType;
    if (name == nullptr)
        return nullptr;
    Core::CAutoLock lock(mInvoker.GetLock());
    // The dictionary would release a newcomer under a taken name: keep the pointer we return valid.
    if (mObjects.GetObject(name) != nullptr)
        return nullptr;

    auto* object = new CObject(&mInvoker.GetLock());
    object->GetInfoObject().CopyFrom(info);
    object->SetValue(Kind::DefaultOf(object->GetInfoObject()));

    // Metadata objects need neither a persistency policy nor property initializers.
    const CDynamicObjectContext context;
    Runtime::IDynamicObject* dynamic = nullptr;
    if (writable)
        dynamic = CreateDynamicObject(context, static_cast<TICaptureObject<ValueType, IInfo>*>(object), true);
    else
        dynamic = CreateDynamicObject(context, static_cast<TIConstCaptureObject<ValueType, IInfo>*>(object), true);
    if (dynamic == nullptr)
    {
        delete object;
        return nullptr;
    }
    if (!mObjects.AddObject(name, dynamic, 1))
        return nullptr;
    return object;
}

void* CMTSharedMetadata::GetObject(const char* name, const char* interfaceId, void* extra) const
{
    if (mFurtherFactories)
    {
        if (void* object = mFurtherFactories->GetObject(name, interfaceId, extra))
            return object;
    }
    Core::CAutoLock lock(mInvoker.GetLock());
    return CNamedObjectsMTProxyFactory(mObjects, mInvoker).GetObject(name, interfaceId, extra);
}

bool CMTSharedMetadata::HasObject(const char* name, const char* interfaceId) const
{
    if (mFurtherFactories && mFurtherFactories->HasObject(name, interfaceId))
        return true;
    Core::CAutoLock lock(mInvoker.GetLock());
    return CNamedObjectsMTProxyFactory(mObjects, mInvoker).HasObject(name, interfaceId);
}

Containers::IConstValueIterator<const char*>* CMTSharedMetadata::GetNames() const
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> own;
    {
        Core::CAutoLock lock(mInvoker.GetLock());
        own.reset(mObjects.CreateNamesIterator());
    }
    std::unique_ptr<Containers::IConstValueIterator<const char*>> further(
        mFurtherFactories ? mFurtherFactories->GetNames() : nullptr);
    if (own && further)
        return new Containers::TConstValueIteratorMux<const char*>(std::move(own), std::move(further));
    return own ? own.release() : further.release();
}

Runtime::IClonableNamedObjectsFactory* CMTSharedMetadata::Clone() const
{
    return new CMTSharedMetadata(*this);
}

void CMTSharedMetadata::AddMetadataFactory(const Runtime::IClonableNamedObjectsFactory& factory)
{
    if (!mFurtherFactories)
        mFurtherFactories = std::make_unique<CNamedObjectsFactoryAggregate>();
    mFurtherFactories->Add(factory.Clone());
}

const Runtime::IDynamicObject* CMTSharedMetadata::FindObject(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    Core::CAutoLock lock(mInvoker.GetLock());
    return mObjects.GetObject(name);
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
    return AddConstParam("max_slope",
                         CParamInfo(EParamType::Real, "Max Parameter Slope", "", "", nullptr, 0.0, maximum, maximum));
}

} // namespace Velmor::DataModel::Objects
