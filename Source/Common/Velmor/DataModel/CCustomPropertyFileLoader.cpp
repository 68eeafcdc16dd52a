/*
 * Fills a property from a file: it picks a loader by file extension, lets it build a value and
 * hands that value to the property. LoadFile does its lookups first and sets the property last, so
 * each early return leaves the value unchanged. The metadata supplies the loader, and the
 * initializer, when there is one, is connected to the property's info and passed along as the
 * hook.
 */
#include "Velmor/DataModel/CCustomPropertyFileLoader.h"

#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <string_view>

namespace Velmor::DataModel
{

namespace
{
constexpr const char* kAnyLoaderName = "ANY_file_loader";

Objects::IDynamicPropertyValueLoader* FindLoader(const Runtime::INamedObjectsFactory& metadata, const char* name)
{
    return static_cast<Objects::IDynamicPropertyValueLoader*>(
        metadata.GetObject(name, Objects::IDynamicPropertyValueLoader::InterfaceId, nullptr));
}
} // namespace

CCustomPropertyFileLoader::CCustomPropertyFileLoader(IProperty& property, Objects::ICustomPropertyInit* initializer)
    : mProperty(&property), mInitializer(initializer)
{
}

CCustomPropertyFileLoader::~CCustomPropertyFileLoader() = default;

std::string CCustomPropertyFileLoader::GetLoaderName(const char* path)
{
    if (path == nullptr)
        return {};
    std::string_view fileName(path);
    // Only the file's own name counts: a '.' in a folder name is no extension.
    if (const size_t separator = fileName.find_last_of('/'); separator != std::string_view::npos)
        fileName.remove_prefix(separator + 1);
    const size_t dot = fileName.find_last_of('.');
    // The size test rejects a name that ends in '.': "x." has size 2 and its dot at 1, a
    // difference of 1. For "a.tar.gz" the last dot counts, which leaves "gz".
    if (dot == std::string_view::npos || fileName.size() - dot < 2)
        return {};
    std::string name(fileName.substr(dot + 1));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name + "_file_loader";
}

bool CCustomPropertyFileLoader::LoadFile(const char* path)
{
    const Objects::IConstCustomPropertyInfo& info = mProperty->GetInfo();
    const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadata();
    if (metadata == nullptr)
        return false;
    const std::string name = GetLoaderName(path);
    // A path without an extension ends here; the fallback below serves extensions that have no
    // loader of their own.
    if (name.empty())
        return false;
    std::unique_ptr<Objects::IDynamicPropertyValueLoader> loader(FindLoader(*metadata, name.c_str()));
    if (loader == nullptr)
        loader.reset(FindLoader(*metadata, kAnyLoaderName));
    if (loader == nullptr)
        return false;
    Objects::IDynamicPropertyValueLoader::IValueHook* hook = nullptr;
    if (mInitializer != nullptr)
    {
        // Connect must come before LoadValue, so that the initializer has the property's info by
        // the time the loader can use the hook.
        mInitializer->Connect(&info);
        hook = mInitializer.get();
    }
    std::unique_ptr<Objects::IDynamicPropertyValue> value(loader->LoadValue(path, hook));
    if (value == nullptr)
        return false;
    mProperty->SetValue(*value); // the property keeps its own copy
    return true;
}

} // namespace Velmor::DataModel
