#pragma once

#include "Velmor/DataModel/IDataModelPersistencyPolicy.h"

namespace Velmor::DataModel
{

/** The standard policy, driven by an object's metadata:
    - "persistent" 0: never written, never read;
    - "persistence_context": the situations in which the object is written and read;
    - "locked" 1: not read in a locked situation, listed by "lock_context" ("Preset" when
      absent); the "locked" item itself is then neither written nor read.
    Without a situation (the host's saved state) every persistent object takes part.
    It holds no state; one shared instance serves the whole process. */
class CDataModelPersistencyPolicy : public IDataModelPersistencyPolicy
{
public:
    static CDataModelPersistencyPolicy& GetInstance();

    bool ShouldSaveMetadataItem(const Containers::IConstNamedAttributes* context,
                                const Runtime::INamedObjectsFactory& metadata, const char* itemName) const override;
    bool ShouldSaveObject(const Containers::IConstNamedAttributes* context,
                          const IConstObjectInfo* info) const override;
    bool ShouldLoadObject(const Containers::IConstNamedAttributes* context,
                          const IConstObjectInfo* info) const override;

    /** Whether situation is in list: ';'-separated elements, compared exactly (no trimming).
        A list starting with "-" excludes its elements instead (an empty exclusion list matches
        everything); a leading "+" is ignored. An empty situation is in no list. */
    static bool MatchesContextList(const char* situation, const char* list);
    /** Whether the context names a situation that the metadata's "lock_context" lists. */
    static bool IsLockedInContext(const Containers::IConstNamedAttributes* context,
                                  const Runtime::INamedObjectsFactory& metadata);
};

} // namespace Velmor::DataModel
