/*
 * Decides whether a model object, or one of its metadata items, takes part in a save or a load,
 * from the situation named by the context and the object's own metadata. Saving an object asks
 * only whether it is excluded; loading asks the same first and then looks at the lock. Both kinds
 * of context list go through MatchesContextList, so they share one syntax. Callers deal with a
 * missing situation before they match, because the matcher makes no null check on it.
 */
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <optional>
#include <string>
#include <string_view>

namespace Velmor::DataModel
{

namespace
{

const char* GetSituation(const Containers::IConstNamedAttributes* context)
{
    return context != nullptr ? context->GetValue("ApplicativeContext") : nullptr;
}

// Only a stored 0 opts out: a missing item, or a value such as 1 or 0.5, leaves the object
// persistent.
bool IsNotPersistent(const Runtime::INamedObjectsFactory& metadata)
{
    std::optional<double> persistent = ReadMetadataNumber(metadata, "persistent");
    return persistent && *persistent == 0.0;
}

// The object's metadata, or null when there is none (such objects always take part).
const Runtime::INamedObjectsFactory* MetadataOf(const IConstObjectInfo* info)
{
    return info != nullptr ? info->GetMetadata() : nullptr;
}

} // namespace

CDataModelPersistencyPolicy& CDataModelPersistencyPolicy::GetInstance()
{
    static CDataModelPersistencyPolicy instance;
    return instance;
}

bool CDataModelPersistencyPolicy::MatchesContextList(const char* situation, const char* list)
{
    if (list == nullptr)
        list = "";
    const bool exclusion = *list == '-';
    if (exclusion || *list == '+')
        ++list;
    // The inequality flips the result for an exclusion list: with "-Preset;Copy", "Preset" is
    // found and true != true gives false, while "Host" is not found and false != true gives true.
    return Core::IsInDelimitedList(situation, list, ';') != exclusion;
}

bool CDataModelPersistencyPolicy::IsLockedInContext(const Containers::IConstNamedAttributes* context,
                                                    const Runtime::INamedObjectsFactory& metadata)
{
    const char* situation = GetSituation(context);
    if (situation == nullptr)
        return false;
    std::optional<std::string> lockContext = ReadMetadataText(metadata, "lock_context");
    return MatchesContextList(situation, lockContext ? lockContext->c_str() : "Preset");
}

// The answer does not depend on the value of "locked", so in a locked situation the item is left
// out for unlocked objects too.
bool CDataModelPersistencyPolicy::ShouldSaveMetadataItem(const Containers::IConstNamedAttributes* context,
                                                         const Runtime::INamedObjectsFactory& metadata,
                                                         const char* itemName) const
{
    // A preset neither stores nor changes an object's lock.
    if (itemName != nullptr && std::string_view(itemName) == "locked")
        return !IsLockedInContext(context, metadata);
    return true;
}

// Not persistent, or outside the situations its "persistence_context" lists.
static bool IsExcluded(const Containers::IConstNamedAttributes* context, const Runtime::INamedObjectsFactory& metadata)
{
    // Tested before the situation, so a non-persistent object stays out even when the context
    // names none.
    if (IsNotPersistent(metadata))
        return true;
    const char* situation = GetSituation(context);
    if (situation == nullptr)
        return false;
    std::optional<std::string> persistenceContext = ReadMetadataText(metadata, "persistence_context");
    return persistenceContext &&
           !CDataModelPersistencyPolicy::MatchesContextList(situation, persistenceContext->c_str());
}

bool CDataModelPersistencyPolicy::ShouldSaveObject(const Containers::IConstNamedAttributes* context,
                                                   const IConstObjectInfo* info) const
{
    const Runtime::INamedObjectsFactory* metadata = MetadataOf(info);
    return metadata == nullptr || !IsExcluded(context, *metadata);
}

bool CDataModelPersistencyPolicy::ShouldLoadObject(const Containers::IConstNamedAttributes* context,
                                                   const IConstObjectInfo* info) const
{
    const Runtime::INamedObjectsFactory* metadata = MetadataOf(info);
    if (metadata == nullptr)
        return true;
    if (IsExcluded(context, *metadata))
        return false;
    std::optional<double> locked = ReadMetadataNumber(*metadata, "locked");
    // Only exactly 1 locks. With no "lock_context", such an object is skipped in the situation
    // "Preset" but loaded in "Host".
    if (locked && *locked == 1.0)
        return !IsLockedInContext(context, *metadata);
    return true;
}

} // namespace Velmor::DataModel
