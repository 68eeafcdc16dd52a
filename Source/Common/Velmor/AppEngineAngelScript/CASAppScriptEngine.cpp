/*
 * Exposes a dictionary of model objects with dotted ids to AngelScript as global variables with
 * nested members. PreCompileScriptModel turns the ids into a tree and registers a script class for
 * each shape in it; BuildScriptModel builds the tree again, creates the proxies in memory laid out
 * as those classes say and registers the globals; Build then compiles the scripts and the waiting
 * commands, which can name those globals. The layout is agreed by position alone, so both passes
 * must see the same members. When an update ends, the tree is built once more and the collections
 * are brought up to date.
 */
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"

#include "Velmor/AngelScriptEngine/CASCommand.h"
#include "Velmor/AngelScriptEngine/ScriptText.h"
#include "Velmor/AppEngine/Connect/IConstAppObjectsDictionary.h"
#include "Velmor/AppEngineAngelScript/CASProxies.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/Groups/IConstCollection.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <angelscript/scripthandle.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace Velmor::AppEngineAngelScript
{

/** One node of the tree the dotted ids of a dictionary form. */
struct CASAppScriptEngine::SNode
{
    // Keyed by the name scripts use, so "default" is stored as "defaultValue". The sorted order of
    // this map decides which pointer slot a member gets, both in the registered class and in the
    // proxy's block.
    std::map<std::string, std::unique_ptr<SNode>> members;
    // Keyed by the index text with its brackets, so the order is that of text: "[10]" comes before
    // "[2]".
    std::map<std::string, std::unique_ptr<SNode>> items;
    // Null for a node that is there merely as a step of longer ids, such as "a" when the
    // dictionary lists "a.b" alone.
    Runtime::IDynamicObject* object = nullptr;
    // The id with its indices blanked, so that all items of a collection share one path:
    // "list[3].value" has "list[].value".
    std::string path;
    std::string requested;
    bool root = false;
};

/** A command waiting for the next Build; the command clears its slot when it goes first. */
struct CASAppScriptEngine::SPending
{
    std::string code;
    std::string section;
    int line = 0;
    AngelScriptEngine::CASCommand* command = nullptr;
};

namespace
{

using Pending = CASAppScriptEngine::SPending;

// The command handed out by CreateScriptCommand. It shares its slot with the engine's waiting
// list, so either side can go first: a command deleted before Build leaves a null in the slot,
// which Build skips.
class CPendingCommand final : public AngelScriptEngine::CASCommand
{
public:
    explicit CPendingCommand(std::shared_ptr<Pending> pending) : mPending(std::move(pending)) {}
    ~CPendingCommand() override { mPending->command = nullptr; }

private:
    std::shared_ptr<Pending> mPending;
};

/** The steps of an id: member names and index texts ("[3]"); false when it is not a valid path. */
bool SplitId(std::string_view id, std::vector<std::pair<bool, std::string>>& steps)
{
    steps.clear();
    std::size_t start = 0;
    while (true)
    {
        // For "a.b[3]" the outer loop takes the parts "a" and "b[3]"; the inner one cuts the
        // second at the bracket into "b" and "3]", giving the steps a, b and [3]. An empty piece,
        // as in "a..b" or "[3]" alone, makes the id invalid, but the steps found before it stay in
        // the vector.
        const std::size_t dot = id.find('.', start);
        const std::string_view part = id.substr(start, dot == std::string_view::npos ? id.npos : dot - start);
        std::size_t pieceStart = 0;
        bool first = true;
        while (true)
        {
            const std::size_t bracket = part.find('[', pieceStart);
            const std::string_view piece =
                part.substr(pieceStart, bracket == std::string_view::npos ? part.npos : bracket - pieceStart);
            if (piece.empty())
                return false;
            if (first)
                steps.emplace_back(false, std::string(piece));
            else
            {
                // The closing bracket must be there and be the last character: "3" and "3]x" both
                // fail. Empty brackets pass here and are turned away by ReadIndex when items are
                // made.
                if (piece.find(']') != piece.size() - 1)
                    return false;
                steps.emplace_back(true, "[" + std::string(piece));
            }
            first = false;
            if (bracket == std::string_view::npos)
                break;
            pieceStart = bracket + 1;
        }
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// The word "default" is a keyword in AngelScript and cannot name a member. Tree building and
// GetObjectById both go through this function, so an id ending in "default" is still found under
// its changed name.
std::string MemberName(const std::string& name)
{
    return name == "default" ? "defaultValue" : name;
}

/** The number between the brackets of an index text; false without a digit. */
bool ReadIndex(const std::string& text, long& index)
{
    char* end = nullptr;
    const char* digits = text.c_str() + 1;
    index = std::strtol(digits, &end, 10);
    return end != digits;
}

// Rounds the proxy size up so that the member pointers behind the proxy are aligned: with 8-byte
// pointers a size of 20 gives (20 + 7) / 8 * 8 = 24. RegisterClass, Instantiate and Refresh must
// all use this value, or scripts would read the wrong slots.
std::size_t AlignedProxySize(int kind)
{
    const std::size_t size = GetProxySize(kind);
    return (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

// Walks names and objects side by side and therefore relies on both iterators giving the same
// order. The walk ends when the visitor returns false.
template <class Visit>
void ForEachObject(const Runtime::IConstDynamicObjectsDictionary& objects, Visit visit)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
    if (names == nullptr || values == nullptr)
        return;
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        if (!visit(names->GetValue(), values->GetValue()))
            return;
}

/** Makes a log the engine's standing one for a scope, when one is given. */
class CStandingLog
{
public:
    CStandingLog(AngelScriptEngine::CASEngine& engine, Core::IMessageLog* log)
        : mEngine(engine), mSaved(engine.GetMessageLog())
    {
        if (log != nullptr)
            mEngine.SetMessageLog(log);
    }
    // Restores the earlier log even when none was given, which then changes nothing.
    ~CStandingLog() { mEngine.SetMessageLog(mSaved); }
    CStandingLog(const CStandingLog&) = delete;
    CStandingLog& operator=(const CStandingLog&) = delete;

private:
    AngelScriptEngine::CASEngine& mEngine;
    Core::IMessageLog* mSaved;
};

} // namespace

// What a model's scripts raise while its timers and actions run reaches the model's log once per
// text: the log lives as long as the model.
CASAppScriptEngine::CASAppScriptEngine()
{
    mEngine.SetReportOnce(true);
}

// The root proxies are let go before the engine shuts down, since the group proxies among them
// were given a pointer to the script engine.
CASAppScriptEngine::~CASAppScriptEngine()
{
    Disconnect();
    ReleaseRoot();
    mEngine.Shutdown();
}

void CASAppScriptEngine::ReleaseRoot()
{
    // The member is cleared before the call, so anything that runs during the release already
    // finds no root owner.
    if (mRootOwner != nullptr)
        std::exchange(mRootOwner, nullptr)->Release();
}

// Serves both the first start and a restart. Everything tied to the old script engine is dropped
// first, and the path policy is set up anew from the script folder, which survives the restart.
bool CASAppScriptEngine::Reinitialize()
{
    Disconnect();
    ReleaseRoot();
    mEngine.Shutdown();
    if (!mEngine.Initialize(nullptr))
        return false;
    // Beside the skin or model file, the package data and the user data; writes in the user data.
    AngelScriptEngine::CScriptPathPolicy& policy = mEngine.GetPathPolicy();
    policy.Clear();
    policy.SetBaseFolder(mScriptFolder);
    policy.AllowOutsideInputFolders();
    asIScriptEngine* engine = mEngine.GetScriptEngine();
    bool ok = true;
    const int kinds[] = {kObjectKind,     kEventKind,        kConstParamKind, kParamKind,        kConstCurveKind,
                         kCurveKind,      kConstSurfaceKind, kSurfaceKind,    kConstPropertyKind, kPropertyKind,
                         kConstGroupKind, kGroupKind,        kConstStringKind, kStringKind,     kActionKind};
    for (int kind : kinds)
        ok = RegisterKindClass(engine, kind, nullptr, "Vm") && ok;
    // A collection none of whose items is exposed still needs a class for its variable.
    ok = RegisterCollectionClass(engine, "Collection", "", "Vm") && ok;
    engine->RegisterGlobalFunction("ref@ getObjectById(const string &in)",
                                   asMETHOD(CASAppScriptEngine, GetObjectById), asCALL_THISCALL_ASGLOBAL, this);
    return ok;
}

// The first folder that is not empty stays; later calls have no effect, even after Reinitialize.
void CASAppScriptEngine::SetScriptFolder(const char* folder)
{
    if (!mScriptFolder.empty() || folder == nullptr || *folder == '\0')
        return;
    mScriptFolder = folder;
    mEngine.GetPathPolicy().SetBaseFolder(mScriptFolder);
}

// The given log stands in for the engine's own during the read alone. A null path gives false
// without reading.
bool CASAppScriptEngine::ReadScriptSource(const char* path, std::string& text, Core::IMessageLog* log)
{
    Core::IMessageLog* standing = mEngine.GetMessageLog();
    if (log != nullptr)
        mEngine.SetMessageLog(log);
    std::string resolved;
    const bool read = path != nullptr && mEngine.ReadScriptFile(path, text, resolved);
    mEngine.SetMessageLog(standing);
    return read;
}

bool CASAppScriptEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
    return mEngine.AddScriptFile(path, log);
}

bool CASAppScriptEngine::AddScriptCode(const char* section, const char* code, Core::IMessageLog* log, int firstLine)
{
    return mEngine.AddScriptCode(section, code, log, firstLine);
}

// Nothing is compiled here: the code waits in a slot until Build, because it may name objects that
// are not registered yet. With an id, the code first goes through ReplaceThisToken; without one it
// is kept as it is. The caller gets a raw pointer and the engine keeps no ownership of the
// command.
Core::ICommand* CASAppScriptEngine::CreateScriptCommand(const char* code, const char* id, const char* file, int line)
{
    if (code == nullptr || mEngine.GetScriptEngine() == nullptr)
        return nullptr;
    auto pending = std::make_shared<SPending>();
    pending->code = id != nullptr && *id != 0 ? AngelScriptEngine::ReplaceThisToken(*mEngine.GetScriptEngine(), code, id)
                                              : std::string(code);
    pending->section = file != nullptr ? file : "";
    pending->line = line;
    auto* command = new CPendingCommand(pending);
    pending->command = command;
    mPending.push_back(std::move(pending));
    return command;
}

bool CASAppScriptEngine::Build(Core::IMessageLog* log)
{
    mBuildLog = nullptr;
    if (!mBuilt)
    {
        // Set before the outcome is known, so the scripts are built once until Disconnect resets
        // it. If that build fails, the commands stay in the list and the next Build goes straight
        // to them.
        mBuilt = true;
        if (!mEngine.BuildScripts(log))
            return false;
    }
    bool ok = true;
    for (const std::shared_ptr<SPending>& pending : mPending)
    {
        if (pending->command == nullptr || pending->command->HasScript())
            continue;
        AngelScriptEngine::IASScript* script = mEngine.CompileScript(
            pending->code.c_str(), log, pending->section.empty() ? nullptr : pending->section.c_str(), pending->line);
        // One command that does not compile turns the result to false but does not stop the
        // others. It leaves the list with them and stays without a script.
        if (script == nullptr)
            ok = false;
        else
            pending->command->SetScript(script, true);
    }
    mPending.clear();
    return ok;
}

// Must come before PreCompileScriptModel, which reads the requests while it builds the tree. The
// id is compared with a node's path, so an object inside collection items is named with empty
// brackets, as in "list[].value". The first request for an id wins and a second returns false.
bool CASAppScriptEngine::SetObjectClass(const char* id, const char* className)
{
    if (id == nullptr || className == nullptr)
        return false;
    return mRequestedClasses.emplace(id, className).second;
}

void CASAppScriptEngine::Disconnect()
{
    mBuilt = false;
    for (const std::shared_ptr<SPending>& pending : mPending)
        if (pending->command != nullptr)
            pending->command->SetScript(nullptr, false);
    mPending.clear();
    // The proxies are disconnected but their memory stays until ReleaseRoot, because the global
    // variables registered in the script engine still point into it.
    if (mRootOwner != nullptr)
        mRootOwner->DisconnectAll();
    mDeclaredCount = 0;
    mExposed = nullptr;
    mTopLevelClasses.clear();
    mCollectionItems.clear();
    mRequestedClasses.clear();
    // The class counter is not reset along with these texts: the old classes are still registered,
    // so a new one needs a name not used before.
    mClassTexts.clear();
    mExplicitClasses.clear();
}

// ---- the id tree ----

bool CASAppScriptEngine::IsScriptIdentifier(const std::string& name) const
{
    asIScriptEngine* engine = mEngine.GetScriptEngine();
    asUINT length = 0;
    // The token must cover the whole name: for "a-b" the parser finds the identifier "a" with
    // length 1, not 3. A keyword is rejected by its token class.
    return engine != nullptr && !name.empty() &&
           engine->ParseToken(name.c_str(), name.size(), &length) == asTC_IDENTIFIER && length == name.size();
}

// Inserts each id step by step, creating missing nodes on the way, so ids may come in any order
// and a parent may follow its children. The id "list[3].value" gives the member "list", its item
// "[3]" and that item's member "value". An id that turns out invalid leaves the nodes made so far
// but attaches no object.
void CASAppScriptEngine::BuildTree(const Runtime::IConstDynamicObjectsDictionary& objects, SNode& root) const
{
    root.root = true;
    std::vector<std::pair<bool, std::string>> steps;
    ForEachObject(objects, [&](const char* id, Runtime::IDynamicObject* object) {
        if (id == nullptr)
            return true;
        bool valid = SplitId(id, steps);
        SNode* node = &root;
        std::string path;
        for (const auto& [isIndex, text] : steps)
        {
            // A name scripts cannot write (a keyword such as "out") ends the path like a bad id.
            if (!isIndex && !IsScriptIdentifier(MemberName(text)))
            {
                valid = false;
                break;
            }
            if (isIndex)
                path += "[]";
            else
                path += (path.empty() ? "" : ".") + text;
            auto& children = isIndex ? node->items : node->members;
            std::unique_ptr<SNode>& child = children[isIndex ? text : MemberName(text)];
            if (child == nullptr)
            {
                child = std::make_unique<SNode>();
                child->path = path;
                if (auto requested = mRequestedClasses.find(path); requested != mRequestedClasses.end())
                    child->requested = requested->second;
            }
            node = child.get();
        }
        if (valid && node != &root)
            node->object = object;
        return true;
    });
}

// The root gets no class of its own. Its members become global variables, and the class names
// noted here are what InstantiateRoot registers them with.
CASAppScriptEngine::SDeclared CASAppScriptEngine::DeclareRoot(SNode& root, Core::IMessageLog* log)
{
    SDeclared total;
    for (auto& [name, member] : root.members)
    {
        if (name.empty())
            continue;
        const SDeclared declared = Declare(*member, log);
        if (!declared.className.empty() && declared.count != 0)
        {
            mTopLevelClasses[name] = declared.className;
            total.count += declared.count;
        }
    }
    return total;
}

// Works from the leaves up, so that a child's class is registered before the parent class that has
// a property of that type. Equal shapes share one class: the kind, item class and members are
// written out as text, such as "K{C a;D b;}" for a kind K with members a and b, and that text is
// looked up before anything is registered. For every node the result has a class name and a count
// of at least 1, so no member is dropped and the slot numbers match those of Instantiate.
CASAppScriptEngine::SDeclared CASAppScriptEngine::Declare(SNode& node, Core::IMessageLog* log)
{
    if (node.root)
        return DeclareRoot(node, log);
    std::vector<std::pair<std::string, std::string>> kept; // name, class
    SDeclared result;
    for (auto& [name, member] : node.members)
    {
        const SDeclared declared = Declare(*member, log);
        if (!declared.className.empty() && declared.count != 0)
        {
            kept.emplace_back(name, declared.className);
            result.count += declared.count;
        }
    }
    std::string itemClass;
    std::size_t itemCount = 0;
    if (!node.items.empty())
    {
        // The first item stands for them all: its class becomes the item class. Its count is not
        // added to the parent's, because each element of a collection has a proxy owner of its
        // own; it is kept by path for ConstructProxy.
        const SDeclared item = Declare(*node.items.begin()->second, log);
        itemClass = item.className;
        itemCount = item.count;
    }
    const int kind = GetProxyKind(node.object);
    const std::string kindName = GetProxyClassName(kind);
    result.count += 1;
    if (kept.empty() && itemClass.empty())
    {
        result.className = "Vm::" + kindName;
        return result;
    }
    if (kind == kCollectionKind && !itemClass.empty() && !node.path.empty())
        mCollectionItems[node.path] = itemCount;
    std::string text = kindName + "{";
    if (!itemClass.empty())
        text += itemClass + "[];";
    for (const auto& [name, className] : kept)
        text += className + " " + name + ";";
    text += "}";
    std::string className;
    if (auto known = mClassTexts.find(text); known != mClassTexts.end())
        className = "Vm::" + known->second;
    else
    {
        // With the kind name K and the counter at 4 the class becomes "_KClass5".
        const std::string name = "_" + kindName + "Class" + std::to_string(++mClassCounter);
        mClassTexts[text] = name;
        RegisterClass(node, kind, name, "Vm", itemClass, kept);
        className = "Vm::" + name;
    }
    // A requested name is registered in addition to the generated class and outside the namespace
    // "Vm". If it is refused, the node falls back to the generated class.
    if (!node.requested.empty() && DeclareRequested(node, kind, text, itemClass, kept, log))
        className = node.requested;
    result.className = className;
    return result;
}

bool CASAppScriptEngine::DeclareRequested(const SNode& node, int kind, const std::string& text,
                                          const std::string& itemClass,
                                          const std::vector<std::pair<std::string, std::string>>& kept,
                                          Core::IMessageLog* log)
{
    const std::string& requested = node.requested;
    // One requested name may serve several nodes as long as their shapes are the same; a different
    // shape is logged and refused, since a class has one layout.
    if (auto known = mExplicitClasses.find(requested); known != mExplicitClasses.end())
    {
        if (known->second == text)
            return true;
        if (log != nullptr)
            log->Log(1,
                     (node.path + " is incompatible with previous definition of " + requested + ":\n" + text +
                      "\nvs\n" + known->second)
                         .c_str(),
                     0);
        return false;
    }
    mExplicitClasses[requested] = text;
    RegisterClass(node, kind, requested, "", itemClass, kept);
    return true;
}

bool CASAppScriptEngine::RegisterClass(const SNode&, int kind, const std::string& name, const char* nameSpace,
                                       const std::string& itemClass,
                                       const std::vector<std::pair<std::string, std::string>>& members)
{
    asIScriptEngine* engine = mEngine.GetScriptEngine();
    if (engine == nullptr)
        return false;
    const bool ok = kind == kCollectionKind ? RegisterCollectionClass(engine, name.c_str(), itemClass.c_str(), nameSpace)
                                            : RegisterKindClass(engine, kind, name.c_str(), nameSpace);
    // A copy is needed, as the text the engine returns need not outlast the change of namespace on
    // the next line. The properties must be added in the namespace where the class was registered,
    // or its name would not be found.
    const std::string saved = engine->GetDefaultNamespace();
    engine->SetDefaultNamespace(nameSpace);
    const std::size_t proxySize = AlignedProxySize(kind);
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        // The handle itself is read-only: the owner, not the script, keeps the children alive.
        const std::string declaration = members[i].second + "@ const " + members[i].first;
        engine->RegisterObjectProperty(name.c_str(), declaration.c_str(),
                                       static_cast<int>(proxySize + i * sizeof(void*)));
    }
    engine->SetDefaultNamespace(saved.c_str());
    return ok;
}

bool CASAppScriptEngine::PreCompileScriptModel(const AppEngine::IConstAppObjectsDictionary& objects,
                                               Core::IMessageLog* log)
{
    // Registration problems (an id that is no script name, say) are reported to the build's log
    // until the scripts are built.
    mBuildLog = log;
    CStandingLog scope(mEngine, mBuildLog);
    SNode root;
    BuildTree(objects, root);
    // Only classes are registered in this pass; the count is kept for the proxy owner that
    // BuildScriptModel creates.
    mDeclaredCount = Declare(root, log).count;
    return true;
}

// Needs the classes and the log left by PreCompileScriptModel. The dictionary is kept by address,
// since EndUpdate and the lookups read it later, so it must live until Disconnect or the next
// call.
bool CASAppScriptEngine::BuildScriptModel(const AppEngine::IConstAppObjectsDictionary& exposedObjects)
{
    mExposed = &exposedObjects;
    CStandingLog scope(mEngine, mBuildLog);
    SNode root;
    BuildTree(exposedObjects, root);
    ReleaseRoot();
    mRootOwner = new CASProxyOwner(mDeclaredCount);
    mRootOwner->SetBuilt();
    mRootOwner->SetRoot(Instantiate(root, *mRootOwner));
    // The class tables have served their purpose once the globals are registered. The item counts
    // by path are not cleared, because collections created during a later Refresh still look them
    // up.
    mTopLevelClasses.clear();
    mRequestedClasses.clear();
    mClassTexts.clear();
    mExplicitClasses.clear();
    return true;
}

// The slots come from the owner, so Refresh can later find each top-level proxy by its position.
// Without members there is no block and the root stays null, which Refresh accepts.
void* CASAppScriptEngine::InstantiateRoot(SNode& root, CASProxyOwner& owner)
{
    if (root.members.empty())
        return nullptr;
    auto** slots = static_cast<void**>(owner.AllocateBlock(root.members.size() * sizeof(void*)));
    std::size_t i = 0;
    for (auto& [name, member] : root.members)
    {
        slots[i] = Instantiate(*member, owner);
        // The type is registered without a handle, so the engine takes the address as the object
        // itself, not as a pointer to it.
        if (auto known = mTopLevelClasses.find(name); known != mTopLevelClasses.end())
            mEngine.GetScriptEngine()->RegisterGlobalProperty((known->second + " " + name).c_str(), slots[i]);
        ++i;
    }
    return slots;
}

// Makes one block per node: the proxy first, then a pointer for each member, filled by recursion.
// Items get no slots here; ConstructProxy hands them to the collection proxy.
void* CASAppScriptEngine::Instantiate(SNode& node, CASProxyOwner& owner)
{
    if (node.root)
        return InstantiateRoot(node, owner);
    const int kind = GetProxyKind(node.object);
    const std::size_t proxySize = AlignedProxySize(kind);
    void* block = owner.AllocateBlock(proxySize + node.members.size() * sizeof(void*));
    ConstructProxy(node, kind, block, owner);
    auto** slots = reinterpret_cast<void**>(static_cast<char*>(block) + proxySize);
    std::size_t i = 0;
    for (auto& [name, member] : node.members)
        slots[i++] = Instantiate(*member, owner);
    return block;
}

// Builds the proxy in memory the owner supplied. Many cases dereference the object, so a node
// without one must have a kind that does not, as with the default case.
void CASAppScriptEngine::ConstructProxy(SNode& node, int kind, void* block, CASProxyOwner& owner)
{
    Runtime::IDynamicObject* object = node.object;
    switch (kind)
    {
    case kParamKind:
        new (block) CASCaptureParamProxy(owner, Runtime::QueryInterfaceAs<DataModel::ICaptureParam>(*object));
        break;
    case kConstParamKind:
        new (block)
            CASConstCaptureParamProxy(owner, Runtime::QueryInterfaceAs<DataModel::IConstCaptureParam>(*object));
        break;
    case kStringKind:
        new (block) CASCaptureStringProxy(owner, Runtime::QueryInterfaceAs<DataModel::ICaptureString>(*object));
        break;
    case kConstStringKind:
        new (block)
            CASConstCaptureStringProxy(owner, Runtime::QueryInterfaceAs<DataModel::IConstCaptureString>(*object));
        break;
    case kCurveKind:
        new (block) CASCaptureCurveProxy(owner, Runtime::QueryInterfaceAs<DataModel::ICaptureCurve>(*object));
        break;
    case kConstCurveKind:
        new (block)
            CASConstCaptureCurveProxy(owner, Runtime::QueryInterfaceAs<DataModel::IConstCaptureCurve>(*object));
        break;
    case kSurfaceKind:
        new (block) CASCaptureSurfaceProxy(owner, Runtime::QueryInterfaceAs<DataModel::ICaptureSurface>(*object));
        break;
    case kConstSurfaceKind:
        new (block)
            CASConstCaptureSurfaceProxy(owner, Runtime::QueryInterfaceAs<DataModel::IConstCaptureSurface>(*object));
        break;
    case kPropertyKind: new (block) CASCaptureCustomPropertyProxy(owner, object); break;
    case kConstPropertyKind: new (block) CASConstCaptureCustomPropertyProxy(owner, object); break;
    case kGroupKind: new (block) CASObjectsGroupProxy(owner, object, this, mEngine.GetScriptEngine()); break;
    case kConstGroupKind:
        new (block) CASConstObjectsGroupProxy(owner, object, this, mEngine.GetScriptEngine());
        break;
    case kActionKind:
        new (block) CASConstActionProxy(owner, Runtime::QueryInterfaceAs<DataModel::Objects::IConstAction>(*object));
        break;
    case kEventKind:
        new (block) CASEventProviderProxy(owner, Runtime::QueryInterfaceAs<Core::IEventProvider>(*object));
        break;
    case kCollectionKind:
    {
        const auto items = mCollectionItems.find(node.path);
        auto* collection = new (block) CASCollectionProxy(
            owner, Runtime::QueryInterfaceAs<DataModel::IConstCollection>(*object),
            items != mCollectionItems.end() ? items->second : 0, &mBeginUpdate, &mEndUpdate);
        // A first size taken from the number of items; InstantiateItems raises it when the indices
        // have gaps.
        collection->SetElementCount(node.items.size());
        InstantiateItems(node, *collection, 0);
        break;
    }
    default: new (block) CASProxyBase(owner); break;
    }
}

// Elements from firstNew on are created; those below it that are already built keep their proxies
// and are refreshed, so what scripts hold stays current. The first build passes 0 and creates all.
// With the items "[0]" and "[5]" the count starts at 2 and grows to 6, leaving elements 1 to 4
// unbuilt. Texts without a number and negative indices are skipped.
void CASAppScriptEngine::InstantiateItems(SNode& node, CASCollectionProxy& collection, std::size_t firstNew)
{
    for (auto& [text, item] : node.items)
    {
        long index = 0;
        if (!ReadIndex(text, index) || index < 0)
            continue;
        if (static_cast<std::size_t>(index) >= collection.GetElementCount())
            collection.SetElementCount(static_cast<std::size_t>(index) + 1);
        CASProxyOwner* element = collection.GetElementOwner(static_cast<std::size_t>(index));
        if (static_cast<std::size_t>(index) < firstNew && element->IsBuilt())
        {
            Refresh(*item, element->GetRoot());
            continue;
        }
        element->SetBuilt();
        element->SetRoot(Instantiate(*item, *element));
    }
}

void CASAppScriptEngine::EndUpdate()
{
    // Updates may nest: with two open, the first end takes the counter from 2 to 1 and does
    // nothing, the second reaches 0 and refreshes. An end without a matching begin is ignored.
    if (mUpdates > 0 && --mUpdates == 0 && mExposed != nullptr && mRootOwner != nullptr)
    {
        SNode root;
        BuildTree(*mExposed, root);
        Refresh(root, mRootOwner->GetRoot());
    }
}

// Walks a new tree alongside the existing blocks and creates nothing but collection items. Members
// are matched by position, so the tree must have the same members as when the block was made.
void CASAppScriptEngine::Refresh(SNode& node, void* block)
{
    if (block == nullptr)
        return;
    if (node.root)
    {
        auto** slots = static_cast<void**>(block);
        std::size_t i = 0;
        for (auto& [name, member] : node.members)
            Refresh(*member, slots[i++]);
        return;
    }
    // The cast from void relies on CASProxyBase lying at the start of every proxy. The kind is
    // asked of the proxy, not of the node, because it was the proxy's kind that fixed where the
    // slots begin.
    auto* proxy = static_cast<CASProxyBase*>(block);
    const int kind = proxy->GetKind();
    if (kind == kCollectionKind && GetProxyKind(node.object) == kCollectionKind)
    {
        auto* collection = static_cast<CASCollectionProxy*>(proxy);
        const std::size_t oldCount = collection->GetElementCount();
        collection->SetElementCount(node.items.size());
        InstantiateItems(node, *collection, oldCount);
    }
    auto** slots = reinterpret_cast<void**>(static_cast<char*>(block) + AlignedProxySize(kind));
    std::size_t i = 0;
    for (auto& [name, member] : node.members)
        Refresh(*member, slots[i++]);
}

// ---- finding script objects ----

CScriptHandle CASAppScriptEngine::GetObjectById(const std::string& id) const
{
    asIScriptEngine* engine = mEngine.GetScriptEngine();
    std::vector<std::pair<bool, std::string>> steps;
    if (engine == nullptr || !SplitId(id, steps) || steps.empty())
        return {};
    const int index = engine->GetGlobalPropertyIndexByName(MemberName(steps[0].second).c_str());
    if (index < 0)
        return {};
    int typeId = 0;
    void* object = nullptr;
    if (engine->GetGlobalPropertyByIndex(index, nullptr, nullptr, &typeId, nullptr, nullptr, &object) < 0)
        return {};
    for (std::size_t step = 1; step < steps.size(); ++step)
    {
        if (steps[step].first || object == nullptr)
            return {};
        asITypeInfo* type = engine->GetTypeInfoById(typeId);
        if (type == nullptr)
            return {};
        const std::string name = MemberName(steps[step].second);
        bool found = false;
        for (asUINT p = 0; p < type->GetPropertyCount() && !found; ++p)
        {
            const char* propertyName = nullptr;
            int propertyType = 0;
            int offset = 0;
            if (type->GetProperty(p, &propertyName, &propertyType, nullptr, nullptr, &offset) < 0 ||
                propertyName == nullptr || name != propertyName)
                continue;
            // The registered offset leads to the slot, and the slot holds a pointer to the child's
            // block, hence the extra read. The global at the start needs none, as its address is
            // the block.
            object = *reinterpret_cast<void**>(static_cast<char*>(object) + offset);
            typeId = propertyType;
            found = true;
        }
        if (!found || object == nullptr)
            return {};
    }
    if ((typeId & (asTYPEID_OBJHANDLE | asTYPEID_MASK_OBJECT)) == 0)
        return {};
    CScriptHandle handle;
    // The flags for a handle and a read-only handle are removed, because the handle object wants
    // the type of the object itself.
    handle.Set(object, engine->GetTypeInfoById(typeId & ~asTYPEID_OBJHANDLE & ~asTYPEID_HANDLETOCONST));
    return handle;
}

// Searches the dictionary for the object's address, which takes time in proportion to its size,
// and looks up the first id that matches. An object listed under an id with an index therefore
// gives an empty handle.
CScriptHandle CASAppScriptEngine::FindObjectHandle(const Runtime::IDynamicObject* object) const
{
    if (mExposed == nullptr || object == nullptr)
        return {};
    std::string id;
    ForEachObject(*mExposed, [&](const char* name, Runtime::IDynamicObject* candidate) {
        if (candidate != object || name == nullptr)
            return true;
        id = name;
        return false;
    });
    return id.empty() ? CScriptHandle() : GetObjectById(id);
}

// Takes the id exactly as the dictionary has it, without the renaming of "default", and can return
// objects inside collections.
Runtime::IDynamicObject* CASAppScriptEngine::GetExposedObject(const char* id) const
{
    return mExposed != nullptr && id != nullptr ? mExposed->GetObject(id) : nullptr;
}

// The caller owns the engine returned. If it cannot be initialized, it is destroyed here and the
// result is null.
AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::CreateScriptEngine()
{
    auto engine = std::make_unique<CASAppScriptEngine>();
    if (!engine->Reinitialize())
        return nullptr;
    engine->RegisterLibrary("Vm::GUI");
    return engine.release();
}

} // namespace Velmor::AppEngineAngelScript
