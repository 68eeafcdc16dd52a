#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/MetadataItems.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <optional>
#include <string>

namespace Velmor::DataModel
{

namespace
{

const char* GetSituation(const Containers::IConstNamedAttributes* context)
{
    return context != nullptr ? context->GetValue("ApplicativeContext") : nullptr;
}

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

bool CDataModelPersistencyPolicy::MatchesContextList(std::string_view situation, std::string_view list)
{
    bool exclusion = false;
    if (!list.empty() && list.front() == '-')
    {
        exclusion = true;
        list.remove_prefix(1);
    }
    else if (!list.empty() && list.front() == '+')
    {
        list.remove_prefix(1);
    }

    bool found = false;
    if (!situation.empty() && !list.empty())
    {
        for (std::size_t start = 0;;)
        {
            std::size_t end = list.find(';', start);
            std::string_view element = list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (element == situation)
            {
                found = true;
                break;
            }
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
    }
    return exclusion ? !found : found;
}

bool CDataModelPersistencyPolicy::IsLockedInContext(const Containers::IConstNamedAttributes* context,
                                                    const Runtime::INamedObjectsFactory& metadata)
{
    const char* situation = GetSituation(context);
    if (situation == nullptr)
        return false;
    std::optional<std::string> lockContext = ReadMetadataText(metadata, "lock_context");
    return MatchesContextList(situation, lockContext ? std::string_view(*lockContext) : std::string_view("Preset"));
}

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
    if (IsNotPersistent(metadata))
        return true;
    const char* situation = GetSituation(context);
    if (situation == nullptr)
        return false;
    std::optional<std::string> persistenceContext = ReadMetadataText(metadata, "persistence_context");
    return persistenceContext && !CDataModelPersistencyPolicy::MatchesContextList(situation, *persistenceContext);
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
    if (locked && *locked == 1.0)
        return !IsLockedInContext(context, *metadata);
    return true;
}

} // namespace Velmor::DataModel
