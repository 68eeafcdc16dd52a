/*
 * Reads single metadata items as plain values. Both typed readers fetch the item through the same
 * lookup, own it for the length of the call and return a copy of its value.
 */
#include "Velmor/DataModel/MetadataItems.h"

#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/DataModel/IReadableNamedObjects.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"

#include <memory>

namespace Velmor::DataModel
{

void* GetMetadataObjectToRead(const Runtime::INamedObjectsFactory& metadata, const char* name,
                              const char* interfaceId)
{
    // A null from this branch is final; GetObject is not tried after it.
    if (const auto* readable = dynamic_cast<const IReadableNamedObjects*>(&metadata))
        return readable->GetObjectToRead(name, interfaceId);
    return metadata.GetObject(name, interfaceId, nullptr);
}

std::optional<double> ReadMetadataNumber(const Runtime::INamedObjectsFactory& metadata, const char* name)
{
    using IConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
    // The cast from void* is unchecked, so the identifier asked for and the type cast to must
    // belong to the same interface.
    const std::unique_ptr<IConstParam> item(
        static_cast<IConstParam*>(GetMetadataObjectToRead(metadata, name, IConstParam::InterfaceId)));
    // Keeps a missing item apart from a stored 0.0, which is returned as a value.
    if (!item)
        return std::nullopt;
    return item->GetValue();
}

std::optional<std::string> ReadMetadataText(const Runtime::INamedObjectsFactory& metadata, const char* name)
{
    using IConstString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
    const std::unique_ptr<IConstString> item(
        static_cast<IConstString*>(GetMetadataObjectToRead(metadata, name, IConstString::InterfaceId)));
    if (!item)
        return std::nullopt;
    const char* text = item->GetValue();
    // The string copies the text before item is destroyed at return.
    return std::string(text != nullptr ? text : "");
}

} // namespace Velmor::DataModel
