#pragma once

namespace Velmor::Runtime
{
class IDynamicObject;
class IConstDynamicObjectsDictionary;
} // namespace Velmor::Runtime

namespace Velmor::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Velmor::Serialization

namespace Velmor::DataModel
{

class IConstObjectInfo;
class IDataModelPersistencyPolicy;

// One model object is stored as its metadata object "<name>.meta" (its writable metadata items
// that qualify, each preceded by its own metadata object) and then its value under "<name>".
// A null policy lets everything take part; the policy sees the stream's context. Model thread.

/** Writes the metadata object of name; answers whether the object's value is to be written
    (true without info or metadata: the policy is then not asked). */
bool SerializeObjectMetadata(Serialization::IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                             const IDataModelPersistencyPolicy* policy);
/** Reads the metadata object of name (a missing one resets the items to their defaults unless
    the stream is partial); answers whether the object's value is to be read. */
bool DeSerializeObjectMetadata(const Serialization::IReadDataStream& stream, const char* name,
                               const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy);

/** False for an object without value serializer; a refused object is skipped and answers true. */
bool SerializeObjectValue(Serialization::IWriteDataStream& stream, const char* name,
                          const Runtime::IDynamicObject& object, const IDataModelPersistencyPolicy* policy);
[[nodiscard]] bool DeSerializeObjectValue(const Serialization::IReadDataStream& stream, const char* name,
                                          Runtime::IDynamicObject& object, const IDataModelPersistencyPolicy* policy);

/** Every object under its dictionary name, in dictionary order; the AND of the results. */
bool SerializeObjectValues(Serialization::IWriteDataStream& stream,
                           const Runtime::IConstDynamicObjectsDictionary& objects,
                           const IDataModelPersistencyPolicy* policy);
/** As SerializeObjectValues, but objects whose metadata "persistence_priority" is above 0 are
    read first (collection counts before the objects their items hold). */
[[nodiscard]] bool DeSerializeObjectValues(const Serialization::IReadDataStream& stream,
                                           const Runtime::IConstDynamicObjectsDictionary& objects,
                                           const IDataModelPersistencyPolicy* policy);

/** Metadata "is_reference" above 0. */
bool IsReferenceObject(const IConstObjectInfo* info);
/** Metadata "read_only" above 0. */
bool IsReadOnlyObject(const IConstObjectInfo* info);

/** Empties a writable object: a parameter to its default, a string to "", a custom property to
    an empty value, a group member by member. True when anything was cleared. */
bool ClearObjectValue(Runtime::IDynamicObject& object);

} // namespace Velmor::DataModel
