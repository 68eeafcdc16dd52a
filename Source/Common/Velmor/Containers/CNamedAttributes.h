#pragma once

#include "Velmor/Containers/INamedAttributes.h"
#include "Velmor/Core/Text/CCharString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Velmor::Containers
{
/** A hash map from names to texts. Iteration order is the map's own and means nothing, but a
    names and a values iterator created together walk the entries side by side. Changing the map
    while iterating is not supported, except SetValue on a name that is present.
    One thread at a time. */
class CNamedAttributes : public virtual INamedAttributes
{
public:
    CNamedAttributes();
    CNamedAttributes(const CNamedAttributes& other);
    explicit CNamedAttributes(const IConstNamedAttributes& other);
    CNamedAttributes& operator=(const CNamedAttributes& other);
    /** Clears, then copies every entry of other. */
    CNamedAttributes& operator=(const IConstNamedAttributes& other);
    ~CNamedAttributes() override = default;

    const char* GetValue(const char* name) const override;
    std::unique_ptr<IConstValueIterator<const char*>> CreateNamesIterator() const override;
    std::unique_ptr<IConstValueIterator<const char*>> CreateValuesIterator() const override;
    void SetValue(const char* name, const char* value) override;
    void RemoveValue(const char* name) override;
    void Clear() override;
    int GetCount() const override;

    /** 64-bit FNV-1a over the name's bytes. */
    struct CNameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept;
    };
    using Map = std::unordered_map<std::string, Core::CCharString, CNameHash, std::equal_to<>>;

private:
    void CopyFrom(const IConstNamedAttributes& other);

    Map mMap;
};
} // namespace Velmor::Containers
