#pragma once

#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngineFactory.h"
#include "Velmor/AppEngineAngelScript/IASObjectLookup.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

BEGIN_AS_NAMESPACE
class CScriptHandle;
END_AS_NAMESPACE

namespace Velmor::Runtime
{
class IConstDynamicObjectsDictionary;
class IDynamicObject;
} // namespace Velmor::Runtime

namespace Velmor::AppEngineAngelScript
{
using namespace AngelScript;

class CASProxyOwner;
class CASCollectionProxy;

/** The script engine of a root model: every object exposed to scripts becomes a script object in
    the namespace "Vm" (an id a.b.c reads a.b.c in script code), script files and sections are
    built once, and the scripts attached to elements are compiled into commands. Takes no locks:
    its calls come one at a time from the model's thread. */
class CASAppScriptEngine final : public AppEngine::IAppScriptEngine, public IASObjectLookup
{
public:
    CASAppScriptEngine();
    ~CASAppScriptEngine() override;

    /** Starts the engine afresh with the proxy classes and getObjectById; false on failure. */
    bool Reinitialize();

    void SetScriptFolder(const char* folder) override;
    bool ReadScriptSource(const char* path, std::string& text, Core::IMessageLog* log) override;
    bool AddScriptFile(const char* path, Core::IMessageLog* log) override;
    bool AddScriptCode(const char* section, const char* code, Core::IMessageLog* log, int firstLine) override;
    Core::ICommand* CreateScriptCommand(const char* code, const char* id, const char* file, int line) override;
    bool PreCompileScriptModel(const AppEngine::IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override;
    bool BuildScriptModel(const AppEngine::IConstAppObjectsDictionary& exposedObjects) override;
    bool Build(Core::IMessageLog* log) override;
    bool SetObjectClass(const char* id, const char* className) override;
    void Disconnect() override;

    bool RegisterLibrary(const char* name) override { return mEngine.RegisterLibrary(name); }
    void SetMessageLog(Core::IMessageLog* log) override { mEngine.SetMessageLog(log); }
    AngelScriptEngine::CASEngine& GetEngine() noexcept { return mEngine; }

    /** What "getObjectById" answers: the script object of an id, or a null handle. */
    CScriptHandle GetObjectById(const std::string& id) const;
    CScriptHandle FindObjectHandle(const Runtime::IDynamicObject* object) const override;
    Runtime::IDynamicObject* GetExposedObject(const char* id) const override;

    struct SNode;
    struct SPending;

private:
    struct SDeclared
    {
        std::string className;
        std::size_t count = 0;
    };

    bool IsScriptIdentifier(const std::string& name) const;
    void BuildTree(const Runtime::IConstDynamicObjectsDictionary& objects, SNode& root) const;
    SDeclared Declare(SNode& node, Core::IMessageLog* log);
    SDeclared DeclareRoot(SNode& root, Core::IMessageLog* log);
    /** Registers the class a model asked for by name; false when that name already holds
        another class (logged), and the node keeps its generated class. */
    bool DeclareRequested(const SNode& node, int kind, const std::string& text, const std::string& itemClass,
                          const std::vector<std::pair<std::string, std::string>>& kept, Core::IMessageLog* log);
    bool RegisterClass(const SNode& node, int kind, const std::string& name, const char* nameSpace,
                       const std::string& itemClass, const std::vector<std::pair<std::string, std::string>>& members);
    void* Instantiate(SNode& node, CASProxyOwner& owner);
    void* InstantiateRoot(SNode& root, CASProxyOwner& owner);
    /** The proxy of the node's kind, made in the block. */
    void ConstructProxy(SNode& node, int kind, void* block, CASProxyOwner& owner);
    void InstantiateItems(SNode& node, CASCollectionProxy& collection, std::size_t firstNew);
    void Refresh(SNode& node, void* block);
    void BeginUpdate() { ++mUpdates; }
    void EndUpdate();
    void ReleaseRoot();

    int mClassCounter = 0;
    std::unordered_map<std::string, std::string> mTopLevelClasses;
    std::unordered_map<std::string, std::size_t> mCollectionItems;
    std::unordered_map<std::string, std::string> mRequestedClasses;
    std::unordered_map<std::string, std::string> mClassTexts;
    std::unordered_map<std::string, std::string> mExplicitClasses;
    AngelScriptEngine::CASEngine mEngine;
    CASProxyOwner* mRootOwner = nullptr;
    std::size_t mDeclaredCount = 0;
    const Runtime::IConstDynamicObjectsDictionary* mExposed = nullptr;
    Core::TCommand<CASAppScriptEngine> mBeginUpdate{this, &CASAppScriptEngine::BeginUpdate};
    Core::TCommand<CASAppScriptEngine> mEndUpdate{this, &CASAppScriptEngine::EndUpdate};
    int mUpdates = 0;
    std::vector<std::shared_ptr<SPending>> mPending;
    bool mBuilt = false;
    Core::IMessageLog* mBuildLog = nullptr;
    std::string mScriptFolder;
};

/** Makes initialized application script engines; one serves the whole process. */
class CASAppScriptEngineFactory final : public AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* CreateScriptEngine() override;
};

} // namespace Velmor::AppEngineAngelScript
