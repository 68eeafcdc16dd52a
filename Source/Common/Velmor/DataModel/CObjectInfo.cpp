/*
 * Holds an object's name, comment and metadata, and raises one change event per public change. The
 * public setters and copies first store through the silent helpers or the members, then call
 * NotifyChange, so listeners see the finished state. Apart from AttachMetadata, every path stores
 * its own clone of the metadata.
 */
#include "Velmor/DataModel/CObjectInfo.h"

namespace Velmor::DataModel
{

namespace
{
const Runtime::IClonableNamedObjectsFactory* CloneOf(const Runtime::IClonableNamedObjectsFactory* metadata)
{
    // Null stays null, so passing null to SetMetadata clears the metadata.
    return metadata != nullptr ? metadata->Clone() : nullptr;
}
} // namespace

CObjectInfo::CObjectInfo(const char* name, const char* comment, const Runtime::IClonableNamedObjectsFactory* metadata)
    : mName(name), mComment(comment), mMetadata(CloneOf(metadata), true)
{
}

// The change event is not copied: it starts out fresh, so listeners of the other info do not
// follow this one.
CObjectInfo::CObjectInfo(const CObjectInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      mName(other.mName),
      mComment(other.mComment),
      mMetadata(CloneOf(other.GetMetadata()), true)
{
}

CObjectInfo::CObjectInfo(const IConstObjectInfo& other)
    : mName(other.GetName()), mComment(other.GetComment()), mMetadata(CloneOf(other.GetMetadata()), true)
{
}

CObjectInfo::~CObjectInfo()
{
    // Metadata first, the event last: metadata teardown may still reach the info's texts.
    mMetadata.Reset();
    mComment.Clear(true);
    mName.Clear(true);
}

void CObjectInfo::SetName(const char* name)
{
    mName.Assign(name, true);
    NotifyChange();
}

void CObjectInfo::SetComment(const char* comment)
{
    mComment.Assign(comment, true);
    NotifyChange();
}

void CObjectInfo::SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata)
{
    AssignMetadataClone(metadata);
    NotifyChange();
}

void CObjectInfo::CopyFrom(const IConstObjectInfo& other)
{
    CopyObjectInfo(other);
    NotifyChange();
}

void CObjectInfo::CopyNameAndCommentFrom(const IConstObjectInfo& other)
{
    AssignNameAndComment(other);
    NotifyChange();
}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other)
{
    CopyFrom(other);
    return *this;
}

bool CObjectInfo::HasSameNameAndComment(const IConstObjectInfo& other) const
{
    return mName == other.GetName() && mComment == other.GetComment();
}

void CObjectInfo::AttachMetadata(const Runtime::IClonableNamedObjectsFactory* metadata, bool owned)
{
    // No clone is made here: with owned set, the info takes over the release, so the caller must
    // not release the metadata as well.
    mMetadata.Set(metadata, owned);
    NotifyChange();
}

void CObjectInfo::CopyObjectInfo(const IConstObjectInfo& other)
{
    // Copying an info onto itself stores nothing, but CopyFrom and operator= still notify, as the
    // check sits below them.
    if (&other == this)
        return;
    AssignNameAndComment(other);
    AssignMetadataClone(other.GetMetadata());
}

void CObjectInfo::AssignNameAndComment(const IConstObjectInfo& other)
{
    if (&other == this)
        return;
    mName.Assign(other.GetName(), true);
    mComment.Assign(other.GetComment(), true);
}

void CObjectInfo::AssignMetadataClone(const Runtime::IClonableNamedObjectsFactory* metadata)
{
    // Clone before releasing: metadata may be the one held now.
    mMetadata.Set(CloneOf(metadata), true);
}

} // namespace Velmor::DataModel
