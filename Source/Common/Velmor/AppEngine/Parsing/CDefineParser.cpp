/*
 * Keeps a table of element definitions, each a name with its own set of default attributes, and
 * applies them to elements that use the name. AddDefinition and CreateDefinition fill the table
 * from parsed elements, and DeSerializeFrom merges in a stored one. Expand then completes an
 * element's attributes and tells which base element it stands for. The names returned by Expand
 * and GetBaseType point into the table, so they must be used or copied before it changes.
 */
#include "Velmor/AppEngine/Parsing/CDefineParser.h"

#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Serialization/Documents/CSerializableNamedAttributes.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TSerializableNamedPointer.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmor::AppEngine
{
namespace
{
const char* const BaseTypeAttribute = "base_type";
}

CDefineParser::CDefineParser(Core::IMessageLog* log) : mLog(log)
{
    // This makes room for 16 definitions without rehashing; it is not a limit.
    mDefinitions.reserve(16);
}

CDefineParser::~CDefineParser() = default;

void CDefineParser::Log(int kind, const char* name, const char* text) const
{
    if (mLog == nullptr)
        return;
    // A null name becomes an empty one, because std::string cannot be built from null. In this
    // class kind 0 goes with refused definitions and kind 1 with the override warning.
    std::string message(name != nullptr ? name : "");
    message += text;
    mLog->Log(kind, message.c_str(), 0);
}

bool CDefineParser::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // The count goes first because DeSerializeFrom needs it to know how many items to ask for. Two
    // definitions give an itemsCount of 2 and the objects "item0" and "item1".
    if (!stream.WriteInt("itemsCount", static_cast<int>(mDefinitions.size())))
        return false;
    int index = 0;
    for (const auto& [name, attributes] : mDefinitions)
    {
        Serialization::CSerializableNamedAttributes value(*attributes);
        const Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item(name.c_str(),
                                                                                                        &value);
        // The number follows the hash map's order, which is unspecified, so it does not identify a
        // definition; the name stored inside the item does.
        const std::string itemName = "item" + std::to_string(index++);
        if (!stream.WriteObject(itemName.c_str(), item))
            return false;
    }
    return true;
}

bool CDefineParser::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    int count = 0;
    if (!stream.ReadInt("itemsCount", count))
        return false;
    // A count of zero or less adds nothing and still succeeds. If an item cannot be read, those
    // merged before it stay in the table.
    for (int i = 0; i < count; ++i)
    {
        auto attributes = std::make_unique<Containers::CNamedAttributes>();
        Serialization::CSerializableNamedAttributes value(*attributes);
        Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item("", &value);
        const std::string itemName = "item" + std::to_string(i);
        if (!stream.ReadObject(itemName.c_str(), item))
            return false;
        // When the name is already taken, try_emplace leaves the pointer unmoved, and the set just
        // read is freed at the end of this pass.
        mDefinitions.try_emplace(item.GetName(), std::move(attributes));
    }
    return true;
}

void CDefineParser::AddDefinition(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return;
    const auto existing = mDefinitions.find(name);
    if (existing == mDefinitions.end())
    {
        CreateDefinition(name, attributes);
        return;
    }
    mDefinitions.erase(existing);
    CreateDefinition(name, attributes);
    Log(1, name, ": this element has already been defined. The new definition overrides the previous one.");
}

bool CDefineParser::CreateDefinition(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return false;
    const char* base = attributes.GetValue(BaseTypeAttribute);
    if (base == nullptr)
    {
        Log(0, name, ": invalid definition, the mandatory 'base_type' attribute is not defined");
        return false;
    }
    // Going through string_view compares the characters; comparing the two pointers would miss
    // equal names stored in different places.
    if (std::string_view(base) == name)
    {
        Log(0, name, ": base_type cannot be the same as the defined element name.");
        return false;
    }
    // The definition gets a set of its own. Called directly, this replaces an earlier definition
    // of the name without the warning AddDefinition logs.
    mDefinitions[name] = std::make_unique<Containers::CNamedAttributes>(attributes);
    return true;
}

const char* CDefineParser::Expand(const char* name, Containers::INamedAttributes& attributes) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = mDefinitions.find(name);
    if (found == mDefinitions.end())
        return nullptr;
    const Containers::CNamedAttributes& defaults = *found->second;
    // Collect first: the element's set may not change under its own iterators, and the
    // definition's set is walked whole.
    std::vector<std::pair<const char*, const char*>> missing;
    // For a definition with base_type "KNOB" and size "40", an element that sets size "60" keeps
    // its 60, gains base_type "KNOB", and the call returns "KNOB". The collected pointers stay
    // valid because the definition itself is not changed.
    const auto names = defaults.CreateNamesIterator();
    const auto values = defaults.CreateValuesIterator();
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        if (attributes.GetValue(names->GetValue()) == nullptr)
            missing.emplace_back(names->GetValue(), values->GetValue());
    for (const auto& [attribute, value] : missing)
        attributes.SetValue(attribute, value);
    // The base is read from the definition, not from the element, so a base_type the element sets
    // itself has no effect on the result. One call resolves one level; a base that is itself
    // defined needs another call.
    return defaults.GetValue(BaseTypeAttribute);
}

const char* CDefineParser::GetBaseType(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = mDefinitions.find(name);
    return found != mDefinitions.end() ? found->second->GetValue(BaseTypeAttribute) : nullptr;
}

void CDefineParser::Undefine(const char* name)
{
    if (name != nullptr)
        mDefinitions.erase(name);
}

void CDefineParser::Clear()
{
    // Names returned earlier by Expand or GetBaseType are dangling after this.
    mDefinitions.clear();
}
} // namespace Velmor::AppEngine
