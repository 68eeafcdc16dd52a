#pragma once

#include <optional>
#include <string>

namespace Velmor::Runtime
{
class INamedObjectsFactory;
}

namespace Velmor::DataModel
{

/** The value of the metadata item name read as a read-only parameter, or nothing when the
    metadata offers no such item. */
std::optional<double> ReadMetadataNumber(const Runtime::INamedObjectsFactory& metadata, const char* name);

/** The text of the metadata item name read as a read-only string (a null text reads as empty),
    or nothing when the metadata offers no such item. */
std::optional<std::string> ReadMetadataText(const Runtime::INamedObjectsFactory& metadata, const char* name);

} // namespace Velmor::DataModel
