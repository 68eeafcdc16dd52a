// The preprocessor by mode: what an element's begin and end do while a REPEAT or a TEMPLATE is
// recorded, inside DEFINE or UNDEFINE, and otherwise (definitions expanded, templates played,
// content recorded or the element handed to its handler).

#include "Velmor/AppEngine/Parsing/CSkinParser.h"

#include "Velmor/AppEngine/Scripts/IBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/Containers/AttributeReaders.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace Velmor::AppEngine
{
// Takes elements from the markup reader and from template replays, since instances are created
// with this parser as their handler. A null name, a stopped parse or a refused charge ends here,
// before any recorder or handler sees the element.
bool CSkinParser::OnElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr || mAborted || !ChargeElement(attributes))
    {
        mSuccess = false;
        return false;
    }
    bool rejected = false;
    const bool result = BeginElement(name, name, attributes, true, 0, rejected);
    // The paths that set rejected leave mDepth as it was, so EndElement can recognise the matching
    // end by the same name and depth.
    if (rejected)
        mRejected.push_back({name, mDepth});
    mSuccess = mSuccess && result;
    return result;
}

// If several flags are set, the first test wins: while a REPEAT records, its recorder gets the
// element whatever else is open.
CSkinParser::EMode CSkinParser::GetMode() const
{
    if (mRepeatRecording)
        return EMode::RecordingRepeat;
    if (mInsideDefine)
        return EMode::Define;
    if (mInsideTemplate)
        return EMode::RecordingTemplate;
    if (mInsideUndefine)
        return EMode::Undefine;
    return EMode::Normal;
}

// Runs again for each definition in a chain, with name replaced by the base and chain one higher.
// usedName keeps the name from the markup for messages, and applyRootRule is false on those calls,
// so the root rule sees an element once.
bool CSkinParser::BeginElement(const char* name, const char* usedName,
                               const Containers::IConstNamedAttributes& attributes, bool applyRootRule, int chain,
                               bool& rejected)
{
    switch (GetMode())
    {
    case EMode::RecordingRepeat: return RecordBegin(mRepeatParser, name, attributes);
    case EMode::Define: return BeginInDefine(name, attributes);
    case EMode::RecordingTemplate: return RecordBegin(mTemplateParser, name, attributes);
    case EMode::Undefine:
        // The attributes play no part here. The added depth is taken back in EndHandled, which
        // calls no handler for a name listed inside UNDEFINE.
        ++mDepth;
        mDefineParser.Undefine(name);
        return true;
    case EMode::Normal: break;
    }
    return BeginNormal(name, usedName, attributes, applyRootRule, chain, rejected);
}

// mDepth stays untouched, because the recorder counts its own open nodes. REPEAT and TEMPLATE
// bodies are recorded with their delimiters still in place, while recorded content arrives with
// its variables already substituted.
bool CSkinParser::RecordBegin(CTemplateParser& recorder, const char* name,
                              const Containers::IConstNamedAttributes& attributes)
{
    if (recorder.GetOpenNodeCount() > mLimits.maxElementDepth)
        return TooDeep(name);
    recorder.RecordElementBegin(name, attributes);
    return true;
}

bool CSkinParser::BeginInDefine(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    // Raised before the refusals below: the end of a refused definition still reaches EndHandled,
    // which lowers the depth.
    ++mDepth;
    if (mBeginHandlers.find(name) != mBeginHandlers.end())
    {
        Log(0, std::string(name) +
                   ": you cannot redefine reserved elements. Please choose another name for your definition");
        return false;
    }
    // Variables are replaced when the definition is made, in a copy because the incoming
    // attributes are const.
    Containers::CNamedAttributes definition(attributes);
    if (!SubstituteVariables(definition))
        return false;
    mDefineParser.AddDefinition(name, definition);
    return true;
}

// The order decides which meaning of a name counts: definition, then template, then recorded
// content, then handler. A template used inside recorded content is therefore played, and the
// elements it yields are recorded in its place.
bool CSkinParser::BeginNormal(const char* name, const char* usedName,
                              const Containers::IConstNamedAttributes& attributes, bool applyRootRule, int chain,
                              bool& rejected)
{
    if (applyRootRule && !mRootElementName.IsEmpty() && !ApplyRootRule(name, attributes))
    {
        rejected = true;
        return false;
    }
    // Comes before substitution, so attributes pass through the whole chain with their delimiters
    // and are substituted once, at the final base.
    if (mDefineParser.GetBaseType(name) != nullptr)
        return BeginDefined(name, usedName, attributes, chain, rejected);

    // Most elements refer to no variable: they go on as they are, without a copy.
    std::optional<Containers::CNamedAttributes> substituted;
    if (HoldsDelimiter(attributes))
    {
        substituted.emplace(attributes);
        if (!SubstituteVariables(*substituted))
            return false;
    }
    const Containers::IConstNamedAttributes& values = substituted ? *substituted : attributes;

    if (CTemplateRootNode* found = mTemplateParser.GetTemplates().FindRoot(name))
        return BeginInstance(*found, name, values);
    // The counter holds the recorded elements still open. A begin is taken at 0, but EndElement
    // takes an end only above 0: for A containing B it runs 0, 1, 2, 1, 0, and the next end
    // belongs to the element around the recording.
    if (mContentRecorder && mContentCounter >= 0)
    {
        const bool recorded = RecordBegin(*mContentRecorder, name, values);
        if (recorded)
            ++mContentCounter;
        return recorded;
    }
    if (!CheckDepth(name))
        return false;
    ++mDepth;
    bool handled = false;
    return DispatchElementBegin(name, values, handled);
}

bool CSkinParser::ApplyRootRule(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (mRootSeen)
    {
        if (mRootElementName != name)
            return true;
        Log(0, std::string("Invalid file: '") + mRootElementName.GetString() + "' is reserved for root element");
        return false;
    }
    // Set before the name is checked, so after a wrong root the later elements are tested only
    // against the reserved name and do not repeat the root error.
    mRootSeen = true;
    if (mRootElementName != name)
    {
        Log(0, std::string("Invalid file: root element must be '") + mRootElementName.GetString() + "'");
        return false;
    }
    LoadBuildTimeScript(attributes);
    return true;
}

// A failure only clears mSuccess; the root element still goes on to its handler.
void CSkinParser::LoadBuildTimeScript(const Containers::IConstNamedAttributes& attributes)
{
    char* script = Containers::GetPathAttribute(attributes, "build_time_script_include", mRootFolder);
    const Core::CCharString scriptPath(script, true);
    if (scriptPath.IsEmpty())
        return;
    if (mScriptEngine == nullptr)
    {
        Log(0, std::string("build_time_script_include: scripts are not available, '") + scriptPath.GetString() +
                   "' is not loaded");
        mSuccess = false;
        return;
    }
    mScriptEngine->SetScriptFolder(mRootFolder.GetString());
    if (!mScriptEngine->AddScriptFile(scriptPath, mLog) || !mScriptEngine->BuildScripts(mLog))
        mSuccess = false;
}

// Resolves one definition and starts over with its base. The answer is true even when the base
// fails; that failure is kept in mSuccess.
bool CSkinParser::BeginDefined(const char* name, const char* usedName,
                               const Containers::IConstNamedAttributes& attributes, int chain, bool& rejected)
{
    // chain counts the definitions already expanded. With a limit of 3, calls with chain 0, 1 and
    // 2 expand, and a fourth definition is refused.
    if (chain >= mLimits.maxDefinitionChain)
    {
        Log(0, std::string(usedName) + ": its definition leads through more than " +
                   std::to_string(mLimits.maxDefinitionChain) +
                   " definitions (base_type loops back); the element is not handled");
        rejected = true;
        return false;
    }
    Containers::CNamedAttributes expanded(attributes);
    const std::string base(mDefineParser.Expand(name, expanded));
    const bool result = BeginElement(base.c_str(), usedName, expanded, false, chain + 1, rejected);
    mSuccess = mSuccess && result;
    return true;
}

// Plays the template up to its inner-content marker. The element's own children are then read as
// usual, and EndInstance plays the rest. Depth is raised only during the play, so those children
// sit at the depth of the template element itself.
bool CSkinParser::BeginInstance(CTemplateRootNode& found, const char* name,
                                const Containers::IConstNamedAttributes& values)
{
    // A template that uses itself more than once would branch out until the element limit:
    // recursion stops the parse like nesting does.
    if (found.GetInstanceCount() >= mLimits.maxTemplateRecursion)
    {
        Abort(std::string("Recursion detected: '") + name + " has been recursively instantiated more than " +
              std::to_string(mLimits.maxTemplateRecursion) + " times.");
        // An entry without an instance keeps mPending paired with the begins, so that an end does
        // not take the entry of an outer template.
        mPending.push_back({nullptr, mScopes.size()});
        return false;
    }
    if (!CheckDepth(name))
        return false;
    ++mDepth;
    std::unique_ptr<IParsedTemplateInstance> instance(found.CreateInstance(values, this));
    const std::size_t mark = mScopes.size();
    // The null is a barrier for ExpandText, which looks only at scopes after the last one. With
    // null, A already there, starting B gives null, A, null, B, and A's parameters are hidden
    // while B plays.
    mScopes.push_back(nullptr);
    mScopes.push_back(instance.get());
    mInstanceNames.emplace_back(name);
    const bool played = PlayInstance(*instance, name);
    mInstanceNames.pop_back();
    if (played)
    {
        if (mScopes.size() > mark)
            mScopes.resize(mark);
        // Released at once rather than at the element's end, so a finished instance no longer
        // counts towards the recursion limit.
        instance.reset();
    }
    --mDepth;
    PopLocalVariables();
    // Ownership moves to mPending as a raw pointer, null if the play finished. EndInstance or
    // ReleasePending deletes it.
    mPending.push_back({instance.release(), mark});
    return true;
}

bool CSkinParser::OnElementEnd(const char* name)
{
    if (name == nullptr || mAborted)
    {
        mSuccess = false;
        return false;
    }
    const bool result = EndElement(name, 0);
    mSuccess = mSuccess && result;
    return result;
}

// Nothing records which way a begin went, apart from refusals; the way is found again from the
// name and the current state. chain is 0 for the end as written in the markup.
bool CSkinParser::EndElement(const char* name, int chain)
{
    // A recording REPEAT or TEMPLATE takes every end but its own.
    if (mRepeatRecording && !mRepeatParser.IsAtDefinitionEnd(name))
    {
        mRepeatParser.RecordElementEnd(name);
        return true;
    }
    if (mInsideTemplate && !mTemplateParser.IsAtDefinitionEnd(name))
    {
        mTemplateParser.RecordElementEnd(name);
        return true;
    }
    // The end of an element refused at its begin reaches no handler.
    if (chain == 0 && !mRejected.empty() && mRejected.back().depth == mDepth && mRejected.back().name == name)
    {
        mRejected.pop_back();
        return true;
    }
    // A name listed in DEFINE is already defined when its end arrives. Without this test, that end
    // would be passed on as the end of its base element.
    if (!mInsideDefine && !mInsideUndefine)
    {
        if (const char* base = mDefineParser.GetBaseType(name))
        {
            if (chain >= mLimits.maxDefinitionChain)
                return false;
            // A copy, so the name does not depend on the definitions staying unchanged during the
            // recursive call.
            const std::string baseName(base);
            const bool result = EndElement(baseName.c_str(), chain + 1);
            mSuccess = mSuccess && result;
            return true;
        }
    }
    if (mTemplateParser.GetTemplates().FindRoot(name) != nullptr)
    {
        EndInstance(name);
        return true;
    }
    if (mContentRecorder && mContentCounter > 0)
    {
        --mContentCounter;
        mContentRecorder->RecordElementEnd(name);
        return true;
    }
    return EndHandled(name);
}

void CSkinParser::EndInstance(const char* name)
{
    if (mPending.empty())
        return;
    const CPending pending = mPending.back();
    // Popped before playing, because the rest of the template may use other templates that push
    // and pop entries of their own.
    mPending.pop_back();
    if (pending.instance != nullptr)
    {
        std::unique_ptr<IParsedTemplateInstance> instance(pending.instance);
        PlayInstance(*instance, name);
    }
    if (mScopes.size() > pending.scopeMark)
        mScopes.resize(pending.scopeMark);
}

bool CSkinParser::EndHandled(const char* name)
{
    // Inside DEFINE or UNDEFINE the elements are names, not elements: only the directive's own
    // end reaches a handler.
    bool result = true;
    bool dispatch = true;
    if (mInsideDefine)
        dispatch = std::strcmp(name, "DEFINE") == 0;
    else if (mInsideUndefine)
        dispatch = std::strcmp(name, "UNDEFINE") == 0;
    if (dispatch)
    {
        bool handled = false;
        result = DispatchElementEnd(name, handled);
    }
    // Lowered after the end handler has run, so the handler still finds the element's local
    // variables, and also when no handler was called, since the begin had raised it.
    --mDepth;
    PopLocalVariables();
    return result;
}

// Both halves of a template pass through here, so skipped elements stop the parse whichever half
// they were in. The result of Play is still returned, and the caller cleans up as usual.
bool CSkinParser::PlayInstance(IParsedTemplateInstance& instance, const char* name)
{
    const bool done = instance.Play();
    if (instance.HasSkippedElements())
        Abort(std::string("'") + name + "': a parameter substitution grows a value beyond " +
              std::to_string(MaxSubstitutedValueLength) + " bytes; the parse stops");
    return done;
}

// Callers set mDepth first. The scan stops at the first entry not deeper than mDepth: with depths
// 1, 2, 2, 3 and mDepth 1, the last three go.
void CSkinParser::PopLocalVariables()
{
    while (!mLocals.empty() && mLocals.back().depth > mDepth)
    {
        mVariables.RemoveValue(mLocals.back().name.c_str());
        mLocals.pop_back();
    }
}

// Drops unfinished templates without playing their rest, newest first, until keep entries remain.
// Scopes are cut before the delete, so none points to a deleted instance.
void CSkinParser::ReleasePending(std::size_t keep)
{
    while (mPending.size() > keep)
    {
        const CPending pending = mPending.back();
        mPending.pop_back();
        if (mScopes.size() > pending.scopeMark)
            mScopes.resize(pending.scopeMark);
        delete pending.instance;
    }
}
} // namespace Velmor::AppEngine
