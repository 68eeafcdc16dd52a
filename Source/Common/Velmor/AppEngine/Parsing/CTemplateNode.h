#pragma once

#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Serialization/ISerializable.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Velmor::AppEngine
{
class CParsedTemplateNodeInstance;
class CParsedTemplateRootNodeInstance;

/** The longest attribute value a replay builds by substituting parameters; an element whose value
    would grow beyond it is left out of the replay. */
constexpr std::size_t MaxSubstitutedValueLength = 4u << 20;

/** One recorded element: its name, its attributes as they were read (nothing substituted) and its
    children in document order. A content node marks where the inner content of a template use
    goes. */
class CTemplateNode : public virtual Serialization::ISerializable
{
public:
    CTemplateNode() = default;
    CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes, bool contentNode);
    CTemplateNode(const CTemplateNode&) = delete;
    CTemplateNode& operator=(const CTemplateNode&) = delete;

    /** "name", "contentNode", "attributes", "childrenCount" and each "child<i>". */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    ~CTemplateNode() override;
    /** The instance that replays this node under a parent: a content node's instance is handed
        back unplayed (the replay stops there); another node is played at once and handed back only
        when it stopped at a marker inside it, else null. */
    virtual std::unique_ptr<CParsedTemplateNodeInstance> CreateNodeInstance(CParsedTemplateRootNodeInstance& root,
                                                                            IParserElementHandler* handler) const;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    const char* GetName() const { return mName.GetString(); }
    const Containers::CNamedAttributes& GetAttributes() const { return mAttributes; }
    bool IsContentNode() const { return mContentNode; }
    int GetChildrenCount() const { return static_cast<int>(mChildren.size()); }
    const CTemplateNode& GetChild(int index) const { return *mChildren[static_cast<std::size_t>(index)]; }
    /** Appends a child and answers it; the node keeps it. */
    CTemplateNode& AddChild(std::unique_ptr<CTemplateNode> child);

private:
    Core::CCharString mName;
    Containers::CNamedAttributes mAttributes;
    std::vector<std::unique_ptr<CTemplateNode>> mChildren;
    bool mContentNode = false;
};

/** A recorded tree: its name is the template's id, its attributes the parameters' defaults. */
class CTemplateRootNode : public CTemplateNode, public IParsedTemplate
{
public:
    CTemplateRootNode() = default;
    CTemplateRootNode(const char* name, const Containers::IConstNamedAttributes& defaults);

    IParsedTemplateInstance* CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                            IParserElementHandler* handler) override;
    int GetInstanceCount() const override { return mInstanceCount; }

private:
    friend class CParsedTemplateRootNodeInstance;
    int mInstanceCount = 0;
};

/** Replays one recorded element and its children into a handler. */
class CParsedTemplateNodeInstance
{
public:
    CParsedTemplateNodeInstance(CParsedTemplateRootNodeInstance& root, IParserElementHandler* handler,
                                const CTemplateNode& node);
    CParsedTemplateNodeInstance(const CParsedTemplateNodeInstance&) = delete;
    CParsedTemplateNodeInstance& operator=(const CParsedTemplateNodeInstance&) = delete;
    virtual ~CParsedTemplateNodeInstance();
    /** The element's begin on the first call, then its children up to a marker; the end and true
        once every child has been replayed. */
    virtual bool Play(const Containers::CNamedAttributes& parameters);

protected:
    /** Replays children until one stops at a marker; true when all have been replayed. */
    bool PlayChildren();

    CParsedTemplateRootNodeInstance& mRoot;
    IParserElementHandler* mHandler;
    const CTemplateNode& mNode;

private:
    int mPosition = 0;
    bool mStarted = false;
    std::unique_ptr<CParsedTemplateNodeInstance> mActive;
};

/** Stands for the inner-content marker: the replay stops there until it is played again. */
class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
    using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
    bool Play(const Containers::CNamedAttributes& parameters) override;
};

/** One replay of a whole recorded tree with its parameter set; counted by its root while alive. */
class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance, public IParsedTemplateInstance
{
public:
    CParsedTemplateRootNodeInstance(CTemplateRootNode& root, const Containers::IConstNamedAttributes& parameters,
                                    IParserElementHandler* handler);
    ~CParsedTemplateRootNodeInstance() override;

    bool Play(const Containers::CNamedAttributes& parameters) override;
    bool Play() override;
    void SubstituteParameters(const char* text, char** result) override;
    bool HasSkippedElements() const override { return mSkipped; }

    const Containers::CNamedAttributes& GetParameters() const { return mParameters; }
    /** Substitutes the parameters into every value; false (values unchanged) when one would grow
        beyond the limit, which marks the replay as incomplete. */
    bool SubstituteAttributes(Containers::CNamedAttributes& attributes);

private:
    CTemplateRootNode& mTemplate;
    Containers::CNamedAttributes mParameters;
    bool mSkipped = false;
};
} // namespace Velmor::AppEngine
