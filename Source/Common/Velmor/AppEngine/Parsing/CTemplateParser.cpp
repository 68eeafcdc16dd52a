/*
 * Builds named template trees from a sequence of element begins and ends. AddTemplate stores a new
 * root in the map and pushes it on mNodes; each recorded begin then adds a child to the top node
 * and pushes it, and each end pops. The map owns the trees, while mNodes holds plain pointers into
 * them. mNestedCount tracks definition elements inside the current definition, so callers must
 * pair every RecordElementBegin with a RecordElementEnd of the same name.
 */
#include "Velmor/AppEngine/Parsing/CTemplateParser.h"

#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TSerializableNamedPointer.h"

#include <string>
#include <string_view>
#include <utility>

namespace Velmor::AppEngine
{
CTemplateParser::CTemplatesMap::CTemplatesMap()
{
    mTemplates.reserve(16);
}

// The map is unordered, so the item numbers follow no particular order; each item carries its own
// name.
bool CTemplateParser::CTemplatesMap::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    if (!stream.WriteInt("itemsCount", static_cast<int>(mTemplates.size())))
        return false;
    int index = 0;
    for (const auto& [name, root] : mTemplates)
    {
        const Serialization::TSerializableNamedPointer<CTemplateRootNode> item(name.c_str(), root.get());
        if (!stream.WriteObject(("item" + std::to_string(index++)).c_str(), item))
            return false;
    }
    return true;
}

// Stops at the first item that cannot be read, and the templates added before it stay in the map.
bool CTemplateParser::CTemplatesMap::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    int count = 0;
    if (!stream.ReadInt("itemsCount", count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        auto root = std::make_unique<CTemplateRootNode>();
        Serialization::TSerializableNamedPointer<CTemplateRootNode> item("", root.get());
        if (!stream.ReadObject(("item" + std::to_string(i)).c_str(), item))
            return false;
        mTemplates.try_emplace(item.GetName(), std::move(root));
    }
    return true;
}

IParsedTemplate* CTemplateParser::CTemplatesMap::Find(const char* name) const
{
    return FindRoot(name);
}

CTemplateRootNode* CTemplateParser::CTemplatesMap::FindRoot(const char* name) const
{
    if (name == nullptr || mTemplates.empty())
        return nullptr;
    const auto found = mTemplates.find(name);
    return found != mTemplates.end() ? found->second.get() : nullptr;
}

// Passes ownership to the caller. The pointer is released before the erase, which would otherwise
// destroy the tree.
IParsedTemplate* CTemplateParser::CTemplatesMap::Detach(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const auto found = mTemplates.find(name);
    if (found == mTemplates.end())
        return nullptr;
    CTemplateRootNode* root = found->second.release();
    mTemplates.erase(found);
    return root;
}

bool CTemplateParser::CTemplatesMap::Add(std::unique_ptr<CTemplateRootNode> root)
{
    // The name is copied first because the root, which holds it, is moved from in the next
    // statement.
    const std::string name(root->GetName());
    return mTemplates.try_emplace(name, std::move(root)).second;
}

CTemplateParser::CTemplateParser(Core::IMessageLog* log, const char* definitionElementName,
                                 const char* innerContentElementName)
    : mLog(log), mDefinitionElementName(definitionElementName), mInnerContentElementName(innerContentElementName),
      mHasInnerContentName(innerContentElementName != nullptr)
{
}

CTemplateParser::~CTemplateParser() = default;

void CTemplateParser::Log(int kind, const char* text) const
{
    if (mLog != nullptr)
        mLog->Log(kind, text, 0);
}

bool CTemplateParser::BeginDefinition(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr)
    {
        Log(0, "id attribute missing in template definition.");
        return mLog == nullptr;
    }
    return AddTemplate(id, attributes);
}

bool CTemplateParser::AddTemplate(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return false;
    // The id names the template; it is no parameter default.
    Containers::CNamedAttributes defaults(attributes);
    defaults.RemoveValue("id");
    auto root = std::make_unique<CTemplateRootNode>(name, defaults);
    // Taken before the move and used only after Add succeeds; a refused root has already been
    // destroyed by then.
    CTemplateRootNode* stored = root.get();
    if (!mTemplates.Add(std::move(root)))
    {
        Log(0, (std::string("'") + name + "': template already defined.").c_str());
        return false;
    }
    mNodes.push_back(stored);
    return true;
}

bool CTemplateParser::EndDefinition()
{
    if (!mNodes.empty())
        mNodes.pop_back();
    // Lets the next definition have an inner-content marker of its own.
    mInnerContentRecorded = false;
    return true;
}

void CTemplateParser::RecordElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return;
    // Counted even when no definition is open, so that a refused definition still finds its own
    // end past nested ones.
    if (mDefinitionElementName == name)
        ++mNestedCount;
    if (mNodes.empty())
        return;
    bool contentNode = false;
    // A marker inside a nested definition belongs to that definition and is recorded as an
    // ordinary element, as is a second marker at this level.
    if (mHasInnerContentName && mInnerContentElementName == name && mNestedCount == 0)
    {
        if (mInnerContentRecorded)
            Log(1, (std::string(mInnerContentElementName.GetString()) + ": cannot be used multiple times within a TEMPLATE")
                       .c_str());
        else
            contentNode = mInnerContentRecorded = true;
    }
    CTemplateNode& node = mNodes.back()->AddChild(std::make_unique<CTemplateNode>(name, attributes, contentNode));
    mNodes.push_back(&node);
}

bool CTemplateParser::RecordElementEnd(const char* name)
{
    if (!mNodes.empty())
        mNodes.pop_back();
    const bool isDefinitionElement = name != nullptr && mDefinitionElementName == name;
    if (isDefinitionElement)
        --mNestedCount;
    return isDefinitionElement;
}

// Must be asked before RecordElementEnd, which changes both the stack and the count. At the end of
// a nested definition the count is still 1, so the answer is false; once that end is recorded, the
// count is 0 and the next such end closes the outer one. An empty stack covers the refused
// definition.
bool CTemplateParser::IsAtDefinitionEnd(const char* name) const
{
    return mNodes.size() <= 1 && mNestedCount == 0 && name != nullptr && mDefinitionElementName == name;
}

void CTemplateParser::Reset()
{
    // The open nodes belong to trees that the next line destroys, so their pointers have to go
    // too.
    mNodes.clear();
    mTemplates.Clear();
    mNestedCount = 0;
    mInnerContentRecorded = false;
}
} // namespace Velmor::AppEngine
