#pragma once

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Serialization/ISerializable.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{
/** The element definitions of one parser: new element names standing for a base element
    ("base_type") with default attributes. Messages go to the log, when there is one. */
class CDefineParser : public virtual Serialization::ISerializable
{
public:
    explicit CDefineParser(Core::IMessageLog* log);
    CDefineParser(const CDefineParser&) = delete;
    CDefineParser& operator=(const CDefineParser&) = delete;

    /** Writes "itemsCount" and one object "item<i>" per definition (name and attributes). */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    ~CDefineParser() override;
    /** Records the definition of an element met inside DEFINE, replacing an earlier one with a
        warning. */
    virtual void AddDefinition(const char* name, const Containers::IConstNamedAttributes& attributes);
    /** Adds the stored definitions; names already defined keep theirs. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
    /** Checks and stores one definition; false, with an error, when it is invalid. */
    virtual bool CreateDefinition(const char* name, const Containers::IConstNamedAttributes& attributes);

    /** For a defined name: adds the defaults the element does not set and answers the base
        element's name (valid until the definitions change); null when the name is not defined. */
    const char* Expand(const char* name, Containers::INamedAttributes& attributes) const;
    /** The base element's name of a defined name, null otherwise. */
    const char* GetBaseType(const char* name) const;
    /** Removes the definition of the name, silently when there is none. */
    void Undefine(const char* name);
    void Clear();
    int GetCount() const { return static_cast<int>(mDefinitions.size()); }

private:
    void Log(int kind, const char* name, const char* text) const;

    Core::IMessageLog* mLog;
    std::unordered_map<std::string, std::unique_ptr<Containers::CNamedAttributes>> mDefinitions;
};
} // namespace Velmor::AppEngine
