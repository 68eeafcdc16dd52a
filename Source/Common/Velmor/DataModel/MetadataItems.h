#pragma once

#include <optional>
#include <string>

namespace Velmor::Runtime
{
class INamedObjectsFactory;
}

namespace Velmor::DataModel
{

/** The named item for a read at once (IReadableNamedObjects::GetObjectToRead where metadata
    offers it, else GetObject); the caller's, released before metadata is asked anything else. */
void* GetMetadataObjectToRead(const Runtime::INamedObjectsFactory& metadata, const char* name,
                              const char* interfaceId);

/** The value of the metadata item name read as a read-only parameter, or nothing when the
    metadata offers no such item. */
std::optional<double> ReadMetadataNumber(const Runtime::INamedObjectsFactory& metadata, const char* name);

/** The text of the metadata item name read as a read-only string (a null text reads as empty),
    or nothing when the metadata offers no such item. */
std::optional<std::string> ReadMetadataText(const Runtime::INamedObjectsFactory& metadata, const char* name);

} // namespace Velmor::DataModel
