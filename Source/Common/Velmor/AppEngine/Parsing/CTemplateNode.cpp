/*
 * Records markup as a tree of nodes that can be stored in a stream, and replays such a tree into a
 * handler with parameters substituted. A root instance merges the caller's parameters over the
 * template's defaults, and its Play walks the children depth first, creating an instance per child
 * and dropping it once finished. A content marker suspends the walk: unfinished instances stay
 * chained through mActive, and the next Play resumes there. Instances refer to the recorded nodes
 * without copying them, so the tree must outlive its replays.
 */
#include "Velmor/AppEngine/Parsing/CTemplateNode.h"

#include "Velmor/AppEngine/Parsing/IParserElementHandler.h"
#include "Velmor/CoreUtilities/VariableReplacement.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/Serialization/Documents/CNamedAttributesDeSerializer.h"
#include "Velmor/Serialization/Documents/CNamedAttributesSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine
{
CTemplateNode::CTemplateNode(const char* name, const Containers::IConstNamedAttributes& attributes, bool contentNode)
    : mName(name), mAttributes(attributes), mContentNode(contentNode)
{
}

CTemplateNode::~CTemplateNode() = default;

// The returned reference stays valid when mChildren grows, since the vector moves the owning
// pointers and not the nodes. CTemplateParser relies on this for its stack of open nodes.
CTemplateNode& CTemplateNode::AddChild(std::unique_ptr<CTemplateNode> child)
{
    mChildren.push_back(std::move(child));
    return *mChildren.back();
}

bool CTemplateNode::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool written = stream.WriteString("name", mName.GetString());
    // The call stands left of && so that this field is still written after an earlier one failed.
    written = stream.WriteBool("contentNode", mContentNode) && written;
    written = stream.WriteObject("attributes", Serialization::CNamedAttributesSerializer(mAttributes)) && written;
    written = stream.WriteInt("childrenCount", static_cast<int>(mChildren.size())) && written;
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        stream.WriteObject(("child" + std::to_string(i)).c_str(), *mChildren[i]);
    return written;
}

// Children are appended to those already present, so the node should be a fresh one. A child that
// cannot be read is dropped and makes the result false, but the ones after it are still loaded.
bool CTemplateNode::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    char* name = nullptr;
    const bool nameFound = stream.ReadString("name", name);
    if (nameFound)
        mName = Core::CCharString(name, true);
    const bool contentFound = stream.ReadBool("contentNode", mContentNode);
    Serialization::CNamedAttributesDeSerializer attributes(mAttributes);
    const bool attributesFound = stream.ReadObject("attributes", attributes);
    int count = 0;
    const bool countFound = stream.ReadInt("childrenCount", count);
    if (!nameFound || !contentFound || !attributesFound || !countFound)
        return false;
    bool result = true;
    for (int i = 0; i < count; ++i)
    {
        auto child = std::make_unique<CTemplateNode>();
        if (stream.ReadObject(("child" + std::to_string(i)).c_str(), *child))
            mChildren.push_back(std::move(child));
        else
            result = false;
    }
    return result;
}

std::unique_ptr<CParsedTemplateNodeInstance> CTemplateNode::CreateNodeInstance(CParsedTemplateRootNodeInstance& root,
                                                                               IParserElementHandler* handler) const
{
    if (mContentNode)
        return std::make_unique<CParsedTemplateContentNodeInstance>(root, handler, *this);
    auto instance = std::make_unique<CParsedTemplateNodeInstance>(root, handler, *this);
    // True means there is nothing left to resume: the element was replayed to its end or left out.
    if (instance->Play(root.GetParameters()))
        return nullptr;
    return instance;
}

CTemplateRootNode::CTemplateRootNode(const char* name, const Containers::IConstNamedAttributes& defaults)
    : CTemplateNode(name, defaults, false)
{
}

// The caller owns the returned instance. A null handler is accepted; the replay then reports no
// elements.
IParsedTemplateInstance* CTemplateRootNode::CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                                           IParserElementHandler* handler)
{
    return new CParsedTemplateRootNodeInstance(*this, parameters, handler);
}

CParsedTemplateNodeInstance::CParsedTemplateNodeInstance(CParsedTemplateRootNodeInstance& root,
                                                         IParserElementHandler* handler, const CTemplateNode& node)
    : mRoot(root), mHandler(handler), mNode(node)
{
}

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() = default;

// For the children A, marker, B the first call plays A, gets the marker's instance back, leaves
// mPosition at 2 and returns false. The second call plays the marker, which answers true and is
// released, then plays B and returns true. mPosition moves on as a child is created, so a
// suspended child is resumed through mActive and not created twice.
bool CParsedTemplateNodeInstance::PlayChildren()
{
    if (mActive && mActive->Play(mRoot.GetParameters()))
        mActive.reset();
    while (!mActive && mPosition < mNode.GetChildrenCount())
        mActive = mNode.GetChild(mPosition++).CreateNodeInstance(mRoot, mHandler);
    return !mActive;
}

bool CParsedTemplateNodeInstance::Play(const Containers::CNamedAttributes& parameters)
{
    (void)parameters; // the root's set, also reachable through mRoot
    if (!mStarted)
    {
        mStarted = true;
        Containers::CNamedAttributes attributes(mNode.GetAttributes());
        // For an element left out, neither begin nor end is sent, and a marker among its
        // descendants does not suspend the replay.
        if (!mRoot.SubstituteAttributes(attributes))
            return true; // left out whole, with its children
        if (mHandler != nullptr)
            mHandler->OnElementBegin(mNode.GetName(), attributes);
    }
    if (!PlayChildren())
        return false;
    // An instance that has returned true must not be played again, or this end would be sent
    // twice.
    if (mHandler != nullptr)
        mHandler->OnElementEnd(mNode.GetName());
    return true;
}

bool CParsedTemplateContentNodeInstance::Play(const Containers::CNamedAttributes& parameters)
{
    (void)parameters;
    return true;
}

// The base receives *this before the object is complete, which works because its constructor just
// stores the reference. The caller's values are set over the defaults: with default size=1 and
// parameter size=2, the replay uses 2.
CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(CTemplateRootNode& root,
                                                                 const Containers::IConstNamedAttributes& parameters,
                                                                 IParserElementHandler* handler)
    : CParsedTemplateNodeInstance(*this, handler, root), mTemplate(root), mParameters(root.GetAttributes())
{
    const auto names = parameters.CreateNamesIterator();
    const auto values = parameters.CreateValuesIterator();
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        mParameters.SetValue(names->GetValue(), values->GetValue());
    ++mTemplate.mInstanceCount;
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance()
{
    --mTemplate.mInstanceCount;
}

bool CParsedTemplateRootNodeInstance::Play(const Containers::CNamedAttributes& parameters)
{
    (void)parameters;
    return Play();
}

bool CParsedTemplateRootNodeInstance::Play()
{
    // The root element itself is not replayed, only its content.
    return PlayChildren();
}

void CParsedTemplateRootNodeInstance::SubstituteParameters(const char* text, char** result)
{
    if (result == nullptr)
        return;
    Core::CCharString value(text != nullptr ? text : "");
    bool tooLong = false;
    CoreUtilities::ReplaceDelimitedVariables(mParameters, value, '$', MaxSubstitutedValueLength, tooLong);
    *result = Core::NewCharBuffer(value.GetString());
}

bool CParsedTemplateRootNodeInstance::SubstituteAttributes(Containers::CNamedAttributes& attributes)
{
    // Changes are applied after the loop, so that an overlong value in a later attribute leaves
    // the earlier ones untouched, and so that the set is not modified while the iterators are
    // walking it.
    std::vector<std::pair<std::string, Core::CCharString>> changes;
    {
        const auto names = attributes.CreateNamesIterator();
        const auto values = attributes.CreateValuesIterator();
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        {
            Core::CCharString value(values->GetValue());
            bool tooLong = false;
            if (CoreUtilities::ReplaceDelimitedVariables(mParameters, value, '$', MaxSubstitutedValueLength, tooLong))
                changes.emplace_back(names->GetValue(), std::move(value));
            else if (tooLong)
            {
                mSkipped = true;
                return false;
            }
        }
    }
    for (const auto& [name, value] : changes)
        attributes.SetValue(name.c_str(), value.GetString());
    return true;
}
} // namespace Velmor::AppEngine
