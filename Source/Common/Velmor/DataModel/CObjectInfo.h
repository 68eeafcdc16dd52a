#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/DataModel/IObjectInfo.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

namespace Velmor::DataModel
{

/** The base of every info object: name, comment, owned metadata and a change event. Metadata
    taken from elsewhere is always cloned, so two infos never share one unless AttachMetadata
    lends it. One thread at a time; no lock. Constructors notify nothing. */
class CObjectInfo : public virtual IObjectInfo
{
public:
    CObjectInfo(const char* name = nullptr, const char* comment = nullptr,
                const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CObjectInfo(const CObjectInfo& other);
    explicit CObjectInfo(const IConstObjectInfo& other);
    ~CObjectInfo() override;

    const char* GetName() const override { return mName.GetString(); }
    const char* GetComment() const override { return mComment.GetString(); }
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return mMetadata.Get(); }
    Core::IEventProvider* GetEventProvider() const override { return &mChangeEvent; }

    void SetName(const char* name) override;
    void SetComment(const char* comment) override;
    void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) override;
    void CopyFrom(const IConstObjectInfo& other) override;

    /** Name and comment only; the metadata stays. One notification. */
    virtual void CopyNameAndCommentFrom(const IConstObjectInfo& other);
    CObjectInfo& operator=(const CObjectInfo& other);
    /** Both texts compare equal. */
    virtual bool HasSameNameAndComment(const IConstObjectInfo& other) const;

    /** Keeps metadata itself (no clone), owned or borrowed; the previous one is released when
        owned and different. Notifies. A borrowed metadata must outlive the info. */
    void AttachMetadata(const Runtime::IClonableNamedObjectsFactory* metadata, bool owned);

    /** The change event itself, so owners can switch its notifications off around a refresh. */
    Core::CEventProvider& GetChangeEvent() const noexcept { return mChangeEvent; }

protected:
    /** CopyFrom without notification, for derived infos that notify once at the end. */
    void CopyObjectInfo(const IConstObjectInfo& other);
    /** Name and comment without notification. */
    void AssignNameAndComment(const IConstObjectInfo& other);
    /** Stores a clone (or null) without notification. */
    void AssignMetadataClone(const Runtime::IClonableNamedObjectsFactory* metadata);
    void NotifyChange() { mChangeEvent.Notify(); }

private:
    mutable Core::CEventProvider mChangeEvent;
    Core::CCharString mName;
    Core::CCharString mComment;
    Core::TOwnership<const Runtime::IClonableNamedObjectsFactory> mMetadata;
};

} // namespace Velmor::DataModel
