/*
 * Serves named test values through the model's object factory interface. A lookup finds the item
 * by name, checks that the requested interface id fits the kind of value stored, and wraps the
 * value in a newly allocated parameter or string object. An unknown name and an id of the wrong
 * kind both yield null.
 */
#pragma once

#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Velmor::DataModel::Testing
{

/** Metadata items as plain values (numbers in [0, 1] and texts); every request hands out a
    fresh model object, as the shared metadata's proxies do. */
class CTestMetadata : public Runtime::IClonableNamedObjectsFactory
{
public:
    using IConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
    using IConstString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;

    std::map<std::string, std::variant<double, std::string>> items;

    void* GetObject(const char* name, const char* interfaceId, void*) const override
    {
        auto found = items.find(name);
        if (found == items.end())
            return nullptr;
        if (auto* number = std::get_if<double>(&found->second))
        {
            // Ids are compared as text, not by address. The id must not be null, because a
            // string_view cannot be built from a null pointer.
            if (std::string_view(interfaceId) != IConstParam::InterfaceId)
                return nullptr;
            auto* param = new Objects::CCaptureParam();
            param->GetInfoObject().CopyFrom(
                Objects::CParamInfo(Objects::EParamType::Real, "", "", "", nullptr, 0.0, 1.0, 0.0));
            param->SetValue(*number);
            // Cast to the requested interface before the pointer turns into void*: the caller can
            // only cast back to that exact type, and another base may lie at another address.
            return static_cast<IConstParam*>(param);
        }
        if (std::string_view(interfaceId) != IConstString::InterfaceId)
            return nullptr;
        return static_cast<IConstString*>(new Objects::CCaptureString(std::get<std::string>(found->second).c_str()));
    }
    // Ignores the interface id, so true here does not promise that GetObject will answer for a
    // given id.
    bool HasObject(const char* name, const char*) const override { return items.count(name) != 0; }
    Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CTestMetadata(*this); }
};

} // namespace Velmor::DataModel::Testing
