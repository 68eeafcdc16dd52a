#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IValueSerializable.h"

namespace Velmor::DataModel
{

class IConstObjectsGroup;
class IObjectsGroup;
class IDataModelPersistencyPolicy;

// A group's value is one nested object holding each member's metadata and value under its name
// in the group. The group and the policy (may be null) are borrowed.

/** Writes the members' values into the stream it is given. */
class CObjectsGroupContentSerializer final : public Serialization::ISerialize
{
public:
    CObjectsGroupContentSerializer(const IConstObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
        : mGroup(group), mPolicy(policy)
    {
    }
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;

private:
    const IConstObjectsGroup& mGroup;
    const IDataModelPersistencyPolicy* mPolicy;
};

/** Reads the members' values back; remembers that it ran. */
class CObjectsGroupContentDeSerializer final : public Serialization::IDeSerialize
{
public:
    CObjectsGroupContentDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
        : mGroup(group), mPolicy(policy)
    {
    }
    /** Answers true: members that cannot be read keep to their own rules. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    bool HasRun() const noexcept { return mRan; }

private:
    IObjectsGroup& mGroup;
    const IDataModelPersistencyPolicy* mPolicy;
    bool mRan = false;
};

/** The group's value serializer, as its dynamic object offers it. */
class CObjectsGroupContentValueSerializer : public virtual Serialization::IValueSerialize
{
public:
    CObjectsGroupContentValueSerializer(const IConstObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
        : mConstGroup(group), mPolicy(policy)
    {
    }
    bool SerializeValue(Serialization::IWriteDataHolder& holder) const override;

protected:
    const IConstObjectsGroup& mConstGroup;
    const IDataModelPersistencyPolicy* mPolicy;
};

/** Reads the group's nested object; when it is missing every member is read from an empty
    stream (reset to its default unless the stream is partial). Answers whether it was found. */
class CObjectsGroupContentValueDeSerializer final : public CObjectsGroupContentValueSerializer,
                                                    public virtual Serialization::IValueSerializable
{
public:
    CObjectsGroupContentValueDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy);
    bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override;

private:
    IObjectsGroup& mGroup;
};

} // namespace Velmor::DataModel
