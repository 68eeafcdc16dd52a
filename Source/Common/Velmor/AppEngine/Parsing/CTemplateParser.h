#pragma once

#include "Velmor/AppEngine/Parsing/CTemplateNode.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplatesMap.h"
#include "Velmor/Core/Text/CCharString.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{
/** Records markup element by element into named trees: the templates of TEMPLATE, the body of a
    REPEAT, the content a handler asked to record. The definition element name ("TEMPLATE",
    "REPEAT" or empty) is counted when nested so that only the outer end closes a definition;
    the inner-content name (or null) marks where a template use's children go. */
class CTemplateParser
{
public:
    class CTemplatesMap : public IParsedTemplatesMap
    {
    public:
        CTemplatesMap();
        /** "itemsCount" and one object "item<i>" per template (name and root node). */
        bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
        /** Adds the stored templates; a name already present keeps its template. */
        bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
        IParsedTemplate* Find(const char* name) const override;
        IParsedTemplate* Detach(const char* name) override;

        CTemplateRootNode* FindRoot(const char* name) const;
        /** False, and nothing stored, when the name is taken. */
        bool Add(std::unique_ptr<CTemplateRootNode> root);
        void Clear() { mTemplates.clear(); }
        int GetCount() const { return static_cast<int>(mTemplates.size()); }

    private:
        std::unordered_map<std::string, std::unique_ptr<CTemplateRootNode>> mTemplates;
    };

    CTemplateParser(Core::IMessageLog* log, const char* definitionElementName, const char* innerContentElementName);
    CTemplateParser(const CTemplateParser&) = delete;
    CTemplateParser& operator=(const CTemplateParser&) = delete;
    virtual ~CTemplateParser();

    /** Starts the definition named by "id"; the other attributes are the defaults. */
    virtual bool BeginDefinition(const Containers::IConstNamedAttributes& attributes);
    virtual bool EndDefinition();
    virtual void RecordElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes);
    /** True when the name is the definition element name. */
    virtual bool RecordElementEnd(const char* name);
    virtual bool AddTemplate(const char* name, const Containers::IConstNamedAttributes& attributes);

    IParsedTemplatesMap& GetTemplatesMap() { return mTemplates; }
    const CTemplatesMap& GetTemplates() const { return mTemplates; }
    CTemplatesMap& GetTemplates() { return mTemplates; }
    /** Removes every template and any definition under way. */
    void Reset();
    /** Whether the end of the definition element now closes the definition under way (or the
        definition that was refused). */
    bool IsAtDefinitionEnd(const char* name) const;
    /** The nodes open in the definition under way, its root included. */
    int GetOpenNodeCount() const { return static_cast<int>(mNodes.size()); }

private:
    void Log(int kind, const char* text) const;

    CTemplatesMap mTemplates;
    Core::IMessageLog* mLog;
    std::vector<CTemplateNode*> mNodes;
    Core::CCharString mDefinitionElementName;
    Core::CCharString mInnerContentElementName;
    bool mHasInnerContentName;
    bool mInnerContentRecorded = false;
    int mNestedCount = 0;
};
} // namespace Velmor::AppEngine
