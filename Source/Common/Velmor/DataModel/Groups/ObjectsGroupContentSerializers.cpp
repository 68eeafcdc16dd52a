/*
 * Writes and reads a group's members as one nested object. The value serializers hand a content
 * serializer to the holder, and both directions end in the shared object-values functions, run
 * over the group's dictionary with the same policy.
 */
#include "Velmor/DataModel/Groups/ObjectsGroupContentSerializers.h"

#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/DataModel/ObjectValues.h"
#include "Velmor/Runtime/IDynamicObjectsDictionary.h"
#include "Velmor/Serialization/Documents/CEmptyDataObject.h"
#include "Velmor/Serialization/IReadDataHolder.h"
#include "Velmor/Serialization/IWriteDataHolder.h"

namespace Velmor::DataModel
{

bool CObjectsGroupContentSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return SerializeObjectValues(stream, mGroup.GetObjects(), mPolicy);
}

bool CObjectsGroupContentDeSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Tells DeSerializeValue that the members have already been handled.
    mRan = true;
    // Through the const reference the read-only GetObjects is chosen; mGroup itself would pick the
    // writable overload.
    const IObjectsGroup& group = mGroup;
    (void)DeSerializeObjectValues(stream, group.GetObjects(), mPolicy);
    return true;
}

bool CObjectsGroupContentValueSerializer::SerializeValue(Serialization::IWriteDataHolder& holder) const
{
    return holder.WriteObject(CObjectsGroupContentSerializer(mConstGroup, mPolicy));
}

CObjectsGroupContentValueDeSerializer::CObjectsGroupContentValueDeSerializer(IObjectsGroup& group,
                                                                             const IDataModelPersistencyPolicy* policy)
    : CObjectsGroupContentValueSerializer(group, policy), mGroup(group)
{
}

bool CObjectsGroupContentValueDeSerializer::DeSerializeValue(const Serialization::IReadDataHolder& holder)
{
    CObjectsGroupContentDeSerializer reader(mGroup, mPolicy);
    const bool found = holder.ReadObject(reader);
    // HasRun decides here, not found: a reader that ran is not run again, even if ReadObject
    // answered false.
    if (!reader.HasRun())
    {
        // Carries the holder's mode flag and context, so a partial read stays partial for the
        // members.
        const Serialization::CEmptyDataObject empty(holder.GetModeFlag(), holder.GetContext());
        (void)reader.DeSerializeFrom(empty);
    }
    return found;
}

} // namespace Velmor::DataModel
