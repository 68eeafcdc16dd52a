#include "Velmor/DataModel/MetadataItems.h"

#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"

#include <memory>

namespace Velmor::DataModel
{

std::optional<double> ReadMetadataNumber(const Runtime::INamedObjectsFactory& metadata, const char* name)
{
    using IConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
    const std::unique_ptr<IConstParam> item(
        static_cast<IConstParam*>(metadata.GetObject(name, IConstParam::InterfaceId, nullptr)));
    if (!item)
        return std::nullopt;
    return item->GetValue();
}

std::optional<std::string> ReadMetadataText(const Runtime::INamedObjectsFactory& metadata, const char* name)
{
    using IConstString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
    const std::unique_ptr<IConstString> item(
        static_cast<IConstString*>(metadata.GetObject(name, IConstString::InterfaceId, nullptr)));
    if (!item)
        return std::nullopt;
    const char* text = item->GetValue();
    return std::string(text != nullptr ? text : "");
}

} // namespace Velmor::DataModel
