/*
 * Runs scripts in one AngelScript engine under limits on time, memory, nesting and file access.
 * Initialize creates the engine, its functions, a context and a builder; code then arrives as
 * sections for BuildScripts or is compiled alone as a small local function. CRun surrounds a run
 * and starts the budgets at the outermost call, and the line callback checks them and aborts.
 * Messages go to the log that CLogScope has put in place. Shutdown detaches the compiled scripts
 * before it releases the engine, after which Initialize can start again.
 */
#include "Velmor/AngelScriptEngine/CASEngine.h"

#include "Velmor/AngelScriptEngine/CASBytecode.h"
#include "Velmor/AngelScriptEngine/ScriptArrays.h"
#include "Velmor/AngelScriptEngine/ScriptDictionaries.h"
#include "Velmor/AngelScriptEngine/ScriptFiles.h"
#include "Velmor/AngelScriptEngine/ScriptStrings.h"
#include "Velmor/Core/IMessageLog.h"

#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scriptmath.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace Velmor::AngelScriptEngine
{
namespace
{
constexpr const char* kLocalName = "_LocalScript_";
// One divided by the largest 32-bit number, so that number maps to 1 and a range includes its
// upper end.
constexpr double kRandScale = 1.0 / 4294967295.0;
// The engine's user data slot of ours, apart from the add-ons' slots.
constexpr asPWORD kUserDataType = 0x56454C4D;

// One switch for the process, read at each system() call, so a change also reaches engines that
// are already running.
std::atomic<bool> gShellCommandsAllowed{false};
std::atomic<std::chrono::nanoseconds::rep> gDefaultTimeBudget{
    std::chrono::nanoseconds(CASEngine::kDefaultTimeBudget).count()};

// A library's name and the function that registers it with an engine; null until
// SetLibraryRegistration supplies one.
struct SLibrary
{
    const char* name;
    std::atomic<CASEngine::TLibraryRegistration> registration;
};
// The order must match the flags in RegisterLibrary, which uses the same index for both arrays.
SLibrary gLibraries[] = {{"OpenGL", nullptr}, {"Vm::Graphics", nullptr}, {"Vm::GUI", nullptr}};

// The library's thread support belongs to the process and not to one engine: it is set up before
// the first engine exists and taken down at exit.
void PrepareMultithreadOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Before any engine allocates: every block is freed by the function that made it.
        CScriptLedger::InstallAllocators();
        asPrepareMultithread(nullptr);
        std::atexit([] { asUnprepareMultithread(); });
    });
}

// Row 12 and column 5 of main.as give " in main.as(12:5)"; without a section name the text is
// empty.
std::string Location(const char* section, int row, int column)
{
    if (section == nullptr || *section == '\0')
        return {};
    return std::string(" in ") + section + "(" + std::to_string(row) + ":" + std::to_string(column) + ")";
}

// Copies a finished function's return value out, as the receiver expects it: a handle with one
// reference of its own, an object assigned into the one result points at, a primitive by size.
int CopyReturnValue(asIScriptEngine* engine, asIScriptContext* context, void* result, int typeId)
{
    // Handles are tested first, because a handle's type id carries object bits too and would pass
    // the next test.
    if (typeId & asTYPEID_OBJHANDLE)
    {
        void* object = context->GetReturnObject();
        *static_cast<void**>(result) = object;
        // The context drops its own reference when it is unprepared or used again, so without this
        // one the receiver would hold a dangling handle.
        if (object != nullptr)
            engine->AddRefScriptObject(object, engine->GetTypeInfoById(typeId));
        return 0;
    }
    if (typeId & asTYPEID_MASK_OBJECT)
    {
        void* object = context->GetReturnObject();
        if (object == nullptr)
            return -1;
        return engine->AssignScriptObject(result, object, engine->GetTypeInfoById(typeId)) >= 0 ? 0 : -1;
    }
    void* address = context->GetAddressOfReturnValue();
    if (address == nullptr)
        return -1;
    // The count of bytes follows the type, 4 for an int and 8 for a double, so result must point
    // at a variable of exactly that type.
    std::memcpy(result, address, static_cast<std::size_t>(engine->GetSizeOfPrimitiveType(typeId)));
    return 0;
}
} // namespace

// Puts a call's log in place for the call and the previous one back on every path.
class CASEngine::CLogScope
{
public:
    CLogScope(CASEngine& engine, Core::IMessageLog* log)
        : mEngine(engine), mPrevious(engine.mLog), mPreviousOwn(engine.mCallLog)
    {
        // A null log changes nothing, so a nested call without a log reports where its caller
        // does. mCallLog marks a log given for the call, for which Report does not filter repeated
        // texts.
        if (log != nullptr)
        {
            engine.mLog = log;
            engine.mCallLog = true;
        }
    }
    ~CLogScope()
    {
        mEngine.mLog = mPrevious;
        mEngine.mCallLog = mPreviousOwn;
    }
    CLogScope(const CLogScope&) = delete;
    CLogScope& operator=(const CLogScope&) = delete;

private:
    CASEngine& mEngine;
    Core::IMessageLog* mPrevious;
    bool mPreviousOwn;
};

// One run of a function on a context: pushes the state of a context that is already executing
// (code run from inside a script), bounds the nesting, starts the time budget for a call from
// outside, and pops the state again after the caller copied the result.
struct CASEngineAccess
{
    static void PrepareContext(CASEngine& engine, asIScriptContext* context) { engine.PrepareContext(context); }

    class CRun
    {
    public:
        CRun(CASEngine* engine, asIScriptContext* context) : mEngine(engine), mContext(context)
        {
            // Tested before anything is changed, so a refused run leaves its destructor nothing to
            // undo. The exception goes to the script that asked for the nested call, and false
            // means that the script cannot catch it.
            if (mEngine != nullptr && mEngine->mRunDepth >= static_cast<int>(CASEngine::kMaxNestedCalls))
            {
                if (asIScriptContext* running = asGetActiveContext())
                    running->SetException("Too many nested script calls", false);
                return;
            }
            // Only a context that is executing on this thread has a state to save. If the push
            // fails, mStarted stays false and the running state is not disturbed.
            if (asGetActiveContext() == context)
            {
                if (context->PushState() < 0)
                    return;
                mPushed = true;
            }
            // The owner is null for a script engine that was not made by Initialize; depth and
            // budgets are then left out.
            if (mEngine != nullptr)
            {
                // Only the outermost call resets the clock and the flags. A nested run thus spends
                // its caller's time, and a timeout stays set while the outer levels unwind.
                if (mEngine->mRunDepth == 0)
                {
                    mEngine->mCallStart = mEngine->mClock ? mEngine->mClock() : std::chrono::steady_clock::now();
                    mEngine->mLineCount = 0;
                    mEngine->mTimedOut = false;
                    mEngine->mOutOfMemory = false;
                    mEngine->mOuterLedger = CScriptLedger::SetCurrent(mEngine->mLedger);
                }
                ++mEngine->mRunDepth;
                mCounted = true;
            }
            mStarted = true;
        }
        ~CRun()
        {
            if (mPushed)
                mContext->PopState();
            // Only a run that raised the depth lowers it. The collection waits for depth 0, so
            // that a destructor it calls counts as a call of its own with a fresh clock.
            if (mCounted && --mEngine->mRunDepth == 0)
            {
                CScriptLedger::SetCurrent(mEngine->mOuterLedger);
                mEngine->Collect();
            }
        }
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;

        // False after the nesting limit or a failed push; Execute must not be called then, as it
        // would prepare a context that may be in use.
        bool Started() const noexcept { return mStarted; }

        /** Prepares and executes: the context's state, or the failing Prepare code. */
        int Execute(asIScriptFunction* function)
        {
            // Errors of Prepare are negative and context states are not, so one int can carry
            // both.
            const int prepared = mContext->Prepare(function);
            if (prepared < 0)
                return prepared;
            return mContext->Execute();
        }

    private:
        CASEngine* mEngine;
        asIScriptContext* mContext;
        bool mPushed = false;
        bool mCounted = false;
        bool mStarted = false;
    };
};

// The seed is fixed, so rand() gives the same sequence in each new CASEngine; Initialize does not
// seed it again.
CASEngine::CASEngine()
    : mRandom(0u), mTimeBudget(gDefaultTimeBudget.load()),
      mLedger(new CScriptLedger(kDefaultMemoryBudget, kDefaultReferenceBudget))
{
}

// Engines copy the default when they are constructed, so a new value does not reach those that
// exist already.
void CASEngine::SetDefaultTimeBudget(std::chrono::nanoseconds budget) noexcept
{
    gDefaultTimeBudget.store(budget.count());
}

CASEngine::~CASEngine()
{
    // Shutdown still books what it frees on the ledger, so the ledger is dropped only afterwards.
    Shutdown();
    mLedger->Drop();
}

void CASEngine::SetBudgets(std::size_t bytes, std::size_t references)
{
    // What the scripts hold already stays with the previous ledger.
    auto* ledger = new CScriptLedger(bytes, references);
    // The references per block size describe the module's classes and not the budget, so they
    // carry over to the new ledger.
    ledger->SetObjectReferences(mLedger->GetObjectReferences());
    mLedger->Drop();
    mLedger = ledger;
}

void CASEngine::CountObjectReferences()
{
    // Script objects are allocated by size alone: each of the module's classes says what a block
    // of its size may hold, so a plain field counts as bytes, not as a reference.
    std::vector<std::pair<std::size_t, std::size_t>> sizes;
    for (asUINT i = 0; mModule != nullptr && i < mModule->GetObjectTypeCount(); ++i)
    {
        asITypeInfo* type = mModule->GetObjectTypeByIndex(i);
        if (type == nullptr || (type->GetFlags() & asOBJ_SCRIPT_OBJECT) == 0)
            continue;
        // A class with a reported size of 42, one int and two handles gives the pair (44, 3): 42 +
        // 3 is cut down to a multiple of four, and the two handles are added to the header's
        // reference.
        std::size_t references = 1; // the header's
        for (asUINT p = 0; p < type->GetPropertyCount(); ++p)
        {
            int typeId = 0;
            if (type->GetProperty(p, nullptr, &typeId) >= 0 && (typeId & (asTYPEID_OBJHANDLE | asTYPEID_MASK_OBJECT)) != 0)
                ++references;
        }
        // The engine rounds an object's size up to four bytes when it allocates it.
        sizes.emplace_back((std::size_t(type->GetSize()) + 3) & ~std::size_t(3), references);
    }
    // Without a module the list is empty, which also clears the sizes of an earlier build.
    mLedger->SetObjectReferences(std::move(sizes));
}

void CASEngine::Collect()
{
    if (mEngine == nullptr)
        return;
    // A full cycle is kept for when memory is short; otherwise one step keeps the cost added to
    // each call small.
    const bool full = mOutOfMemory || mLedger->IsNearlyOver();
    // Cleared before the collection, because a destructor that runs during it passes through
    // OnLine and may set the flag again.
    mOutOfMemory = false;
    // What the collector frees is given back to this engine's ledger.
    CScriptLedger* outer = CScriptLedger::SetCurrent(mLedger);
    mEngine->GarbageCollect(full ? asGC_FULL_CYCLE : asGC_ONE_STEP, 1);
    CScriptLedger::SetCurrent(outer);
}

// Cuts the links between objects that the collector tracks, so that cycles come apart by plain
// reference counting before the engine is released. It covers handle fields of script objects,
// arrays of handles and whole dictionaries. The engine must exist, as it is not checked for null.
void CASEngine::SeverCollectedReferences()
{
    asITypeInfo* type = nullptr;
    void* object = nullptr;
    for (asUINT i = 0; mEngine->GetObjectInGC(i, nullptr, &object, &type) >= 0; ++i)
    {
        if (object == nullptr || type == nullptr)
            continue;
        if ((type->GetFlags() & asOBJ_SCRIPT_OBJECT) != 0)
        {
            auto* script = static_cast<asIScriptObject*>(object);
            for (asUINT p = 0; p < script->GetPropertyCount(); ++p)
            {
                const int typeId = script->GetPropertyTypeId(p);
                if ((typeId & asTYPEID_OBJHANDLE) == 0)
                    continue;
                // The slot is emptied before the release: releasing may run a destructor that
                // comes back to this object, and it must find null there and not a freed target.
                void** slot = static_cast<void**>(script->GetAddressOfProperty(p));
                if (void* target = *slot)
                {
                    *slot = nullptr;
                    mEngine->ReleaseScriptObject(target, mEngine->GetTypeInfoById(typeId));
                }
            }
        }
        else if (std::strcmp(type->GetName(), "array") == 0 && (type->GetSubTypeId() & asTYPEID_OBJHANDLE) != 0)
            static_cast<CScriptArray*>(object)->Resize(0);
        else if (std::strcmp(type->GetName(), "dictionary") == 0)
            static_cast<CScriptDictionary*>(object)->DeleteAll();
    }
}

void CASEngine::GarbageCollectStep()
{
    if (mEngine != nullptr)
        mEngine->GarbageCollect(asGC_ONE_STEP, 1);
}

void CASEngine::GarbageCollectFull()
{
    if (mEngine != nullptr)
        mEngine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

// Answers null for a null engine or one without our user data; ExecuteLocalFunction then runs the
// code without an owner's budgets.
CASEngine* CASEngine::FromScriptEngine(asIScriptEngine* engine)
{
    return engine != nullptr ? static_cast<CASEngine*>(engine->GetUserData(kUserDataType)) : nullptr;
}

void CASEngine::SetShellCommandsAllowed(bool allowed) noexcept
{
    gShellCommandsAllowed.store(allowed);
}

bool CASEngine::AreShellCommandsAllowed() noexcept
{
    return gShellCommandsAllowed.load();
}

// Names that are not in the table, and null, are ignored. The function counts for engines that ask
// for the library from now on, not for those that have registered it already.
void CASEngine::SetLibraryRegistration(const char* name, TLibraryRegistration registration)
{
    for (SLibrary& library : gLibraries)
        if (name != nullptr && std::strcmp(library.name, name) == 0)
            library.registration.store(registration);
}

// May be called again: the old engine is shut down first, so scripts compiled with it answer false
// from then on. On each path that answers false the builder has not been made yet, so the calls
// that add, build or compile code refuse too.
bool CASEngine::Initialize(Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    Shutdown();
    PrepareMultithreadOnce();
    mEngine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (mEngine == nullptr)
        return false;
    mEngine->SetUserData(this, kUserDataType);
    // Set ahead of the registrations, so that their errors already reach the log.
    if (mEngine->SetMessageCallback(asFUNCTION(MessageCallback), this, asCALL_CDECL) < 0)
        return false;
    // Collected after each call instead (Collect), and global variables are initialized by
    // BuildScripts under the time budget.
    mEngine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
    mEngine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
    // Off: with it a script keeps a reference into a container it resizes and writes freed memory.
    mEngine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, false);
    mEngine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, true);
    mEngine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, true);
    mEngine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, true);
    const int accessorMode = mEngine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
    mEngine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, true);
    // Scripts are outside input: deep recursion raises an exception instead of exhausting memory.
    mEngine->SetEngineProperty(asEP_MAX_STACK_SIZE, kMaxStackBytes);
    mEngine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxCallStack);
    mEngine->SetEngineProperty(asEP_MAX_NESTED_CALLS, kMaxNestedCalls);
    // Of the properties set above, this is the one whose refusal ends the start.
    if (accessorMode < 0)
        return false;

    // A type has to exist before a declaration names it. The built-ins use string and any, so they
    // are registered after these add-ons.
    RegisterBoundedArrays(mEngine);
    RegisterBoundedStrings(mEngine);
    RegisterScriptMath(mEngine);
    RegisterScriptDateTime(mEngine);
    RegisterSandboxedFiles(mEngine);
    RegisterScriptHandle(mEngine);
    RegisterScriptAny(mEngine);
    RegisterBoundedDictionaries(mEngine);

    mAnyHandleTypeId = mEngine->GetTypeIdByDecl("any@");
    mStringTypeId = mEngine->GetTypeIdByDecl("string");

    RegisterBuiltIns();
    if (mEngine->RegisterGlobalFunction("bytecode@ compileEval(const string &in)", asMETHOD(CASEngine, CompileEval),
                                        asCALL_THISCALL_ASGLOBAL, this) < 0)
        return false;

    // The contexts the engine runs script code in by itself (destructors the collector calls)
    // are under the time budget too.
    mEngine->SetContextCallbacks(&RequestContext, &ReturnContext, this);
    // The one context that the engine keeps for its runs. When a script starts another run, CRun
    // pushes the state of this context and does not take a second one.
    mContext = mEngine->CreateContext();
    if (mContext == nullptr)
        return false;
    PrepareContext(mContext);

    mBuilder = std::make_unique<CScriptBuilder>();
    mBuilder->SetIncludeCallback(IncludeCallback, this);
    // Whatever happens before this point leaves no builder, which is how EnsureModule knows that
    // the engine is not ready.
    return true;
}

void CASEngine::RegisterBuiltIns()
{
    mEngine->RegisterGlobalFunction("void print(const string &in)", asMETHOD(CASEngine, Print), asCALL_THISCALL_ASGLOBAL, this);
    mEngine->RegisterGlobalFunction("double rand(double min=0,double max=1)", asMETHOD(CASEngine, Rand), asCALL_THISCALL_ASGLOBAL, this);
    mEngine->RegisterGlobalFunction("int system(const string &in)", asMETHOD(CASEngine, System), asCALL_THISCALL_ASGLOBAL, this);
    // "&out": a value type passed by plain reference needs unsafe references, which stay off.
    mEngine->RegisterGlobalFunction("int system(const string &in,string &out)", asMETHOD(CASEngine, SystemWithOutput),
                                    asCALL_THISCALL_ASGLOBAL, this);
    // Has to come before exec, compile and eval, whose declarations name the type.
    mEngine->RegisterObjectType("bytecode", 0, asOBJ_REF);
    // The methods are those of the interface, so a pointer handed to a script must be cast to that
    // interface first, as Compile and CompileEval do. A pointer to the full object could have
    // another address.
    mEngine->RegisterObjectBehaviour("bytecode", asBEHAVE_ADDREF, "void f()", asMETHOD(Core::IRefCountItem<IASScript&>, AddRef),
                                     asCALL_THISCALL);
    mEngine->RegisterObjectBehaviour("bytecode", asBEHAVE_RELEASE, "void f()", asMETHOD(Core::IRefCountItem<IASScript&>, Release),
                                     asCALL_THISCALL);
    mEngine->RegisterGlobalFunction("bool exec(const string &in)", asMETHOD(CASEngine, ExecText), asCALL_THISCALL_ASGLOBAL, this);
    mEngine->RegisterGlobalFunction("bool exec(const bytecode &in)", asMETHOD(CASEngine, ExecBytecode), asCALL_THISCALL_ASGLOBAL, this);
    mEngine->RegisterGlobalFunction("bytecode@ compile(const string &in)", asMETHOD(CASEngine, Compile), asCALL_THISCALL_ASGLOBAL, this);
    mEngine->RegisterGlobalFunction("any@ eval(const string &in)", asMETHOD(CASEngine, EvalText), asCALL_THISCALL_ASGLOBAL, this);
    mEngine->RegisterGlobalFunction("any@ eval(const bytecode &in)", asMETHOD(CASEngine, EvalBytecode), asCALL_THISCALL_ASGLOBAL, this);
}

void CASEngine::PrepareContext(asIScriptContext* context)
{
    // A context without these callbacks would neither report its exceptions nor be stopped by a
    // budget, so each context that runs script code here passes through this method.
    context->SetExceptionCallback(asFUNCTION(ExceptionCallback), this, asCALL_CDECL);
    context->SetLineCallback(asFUNCTION(LineCallback), this, asCALL_CDECL);
}

asIScriptContext* CASEngine::RequestContext(asIScriptEngine* engine, void* data)
{
    auto* self = static_cast<CASEngine*>(data);
    // A new context is made for each request and released in ReturnContext; there is no pool.
    // During a run the clock is left alone, so a destructor called in the middle of a script
    // spends that script's time.
    asIScriptContext* context = engine->CreateContext();
    if (context == nullptr)
        return nullptr;
    self->PrepareContext(context);
    if (self->mRunDepth == 0)
    {
        // A destructor run by the collector between calls: a call of its own.
        self->mCallStart = self->mClock ? self->mClock() : std::chrono::steady_clock::now();
        self->mLineCount = 0;
        self->mTimedOut = false;
    }
    return context;
}

void CASEngine::ReturnContext(asIScriptEngine*, asIScriptContext* context, void*)
{
    context->Release();
}

void CASEngine::Shutdown()
{
    // The scripts belong to whoever compiled them and may outlive the engine. Each gives up its
    // function now, while the engine still exists. Detach does not touch mScripts, so the loop may
    // walk the set.
    for (CASScript* script : mScripts)
        script->Detach();
    mScripts.clear();
    if (mContext != nullptr)
    {
        mContext->Release();
        mContext = nullptr;
    }
    mBuilder.reset(); // before the engine: it refers to the module
    if (mEngine != nullptr)
    {
        // What the teardown frees was counted on this ledger, so it must be the current one until
        // the engine is gone.
        CScriptLedger* outer = CScriptLedger::SetCurrent(mLedger);
        SeverCollectedReferences();
        mEngine->ShutDownAndRelease();
        mEngine = nullptr;
        CScriptLedger::SetCurrent(outer);
    }
    mOpenGLRegistered = false;
    mGraphicsRegistered = false;
    mGUIRegistered = false;
    // The module went with its engine; EnsureModule makes the next one.
    mModule = nullptr;
    mLedger->SetObjectReferences({});
    mShellWarned = false;
    // With both sets empty, a new engine may report the same refusals and errors once more.
    mRefusedPaths.clear();
    mReported.clear();
    mRunDepth = 0;
    // Frees what the library holds for the calling thread only, so Shutdown belongs on the thread
    // that ran the scripts.
    asThreadCleanup();
}

// Creates the module at the first call and keeps it until Shutdown, so that added sections and
// code compiled alone share one set of functions and globals. False means that the engine is not
// initialized or the builder refused.
bool CASEngine::EnsureModule()
{
    if (mModule != nullptr)
        return true;
    if (mBuilder == nullptr || mEngine == nullptr || mBuilder->StartNewModule(mEngine, nullptr) < 0)
        return false;
    mModule = mBuilder->GetModule();
    return mModule != nullptr;
}

bool CASEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (path == nullptr || !EnsureModule())
        return false;
    std::string text;
    std::string resolved;
    if (!ReadScriptFile(path, text, resolved))
        return false;
    // The section takes the resolved path as its name, which IncludeCallback needs to find the
    // folder of an including file. A file that was added before answers 0 and still counts as
    // success.
    return mBuilder->AddSectionFromMemory(resolved.c_str(), text.c_str(), static_cast<unsigned>(text.size()), 0) >= 0;
}

bool CASEngine::AddScriptCode(const char* section, const char* code, Core::IMessageLog* log, int lineOffset)
{
    CLogScope scope(*this, log);
    if (section == nullptr || code == nullptr || !EnsureModule())
        return false;
    return mBuilder->AddSectionFromMemory(section, code, static_cast<unsigned>(std::strlen(code)), lineOffset) >= 0;
}

bool CASEngine::BuildScripts(Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (!EnsureModule() || mBuilder->BuildModule() < 0)
        return false;
    // Done ahead of the global initializers, because they may already create script objects.
    CountObjectReferences();
    // The global initializers are script code like any other: under the budgets.
    CASEngineAccess::CRun run(this, mContext);
    // The build does not run the initializers by itself, so a failing one shows up here and makes
    // the whole build answer false.
    return run.Started() && mModule->ResetGlobalVars(mContext) >= 0;
}

// The code becomes the body of a function that returns nothing. The caller owns the returned
// script and may delete it before or after the engine shuts down.
CASEngine::CASScript* CASEngine::CompileScript(const char* code, Core::IMessageLog* log, const char* section, int line)
{
    CLogScope scope(*this, log);
    if (code == nullptr || mContext == nullptr || !EnsureModule())
        return nullptr;
    asIScriptFunction* function = CompileLocalFunction(mEngine, code, 0, mModule, section, line);
    return function != nullptr ? new CASScript(function, *this) : nullptr;
}

// Works as CompileScript does, except that the function returns the type of typeId, so the code
// needs a return statement of its own.
CASEngine::CASScript* CASEngine::CompileExpression(const char* code, int typeId, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    if (code == nullptr || mContext == nullptr || !EnsureModule())
        return nullptr;
    asIScriptFunction* function = CompileLocalFunction(mEngine, code, typeId, mModule, nullptr, 0);
    return function != nullptr ? new CASScript(function, *this) : nullptr;
}

// The code is a function body that returns a string, such as return "a";. On failure output is
// null; otherwise it is an array that the caller frees with delete[].
bool CASEngine::EvaluateString(const char* code, char*& output, Core::IMessageLog* log)
{
    CLogScope scope(*this, log);
    output = nullptr;
    if (code == nullptr || mContext == nullptr || !EnsureModule())
        return false;
    std::string text;
    if (ExecuteLocalFunction(mEngine, code, &text, mStringTypeId, mModule, mContext) != 0)
        return false;
    output = new char[text.size() + 1];
    std::memcpy(output, text.c_str(), text.size() + 1);
    return true;
}

bool CASEngine::RegisterLibrary(const char* name)
{
    if (name == nullptr)
        return false;
    bool* flags[] = {&mOpenGLRegistered, &mGraphicsRegistered, &mGUIRegistered};
    for (std::size_t i = 0; i < std::size(gLibraries); ++i)
    {
        if (std::strcmp(gLibraries[i].name, name) != 0)
            continue;
        // The flag goes up before the registration runs, so a registration that asks for its own
        // library again gets true and does not recurse.
        if (!*flags[i])
        {
            *flags[i] = true;
            if (TLibraryRegistration registration = gLibraries[i].registration.load(); registration != nullptr && mEngine != nullptr)
                registration(*this);
        }
        return true;
    }
    return false;
}

// Once per path and engine, however often a script asks (a canvas asks on every draw). Without a
// log of the call or the engine (a loaded model keeps none) it reaches the process's.
void CASEngine::LogRefusal(std::string_view path)
{
    if (!mRefusedPaths.emplace(path).second)
        return;
    CScriptPathPolicy::LogRefusal(mLog, std::string("Warning: path refused to scripts: ") + std::string(path));
}

bool CASEngine::CheckScriptPath(std::string_view path, CScriptPathPolicy::EAccess access, std::string& resolved)
{
    if (mPathPolicy.Check(path, access, resolved))
        return true;
    LogRefusal(path);
    return false;
}

// Answers a file descriptor that the caller has to close, or a negative number.
int CASEngine::OpenScriptPath(std::string_view path, CScriptPathPolicy::EAccess access, int flags)
{
    std::string resolved;
    const int fd = mPathPolicy.Open(path, access, flags, resolved);
    // An empty resolved path is taken as the policy's refusal. If it was filled in, the path was
    // allowed and opening it failed, which is an ordinary error and not worth a warning.
    if (fd < 0 && resolved.empty())
        LogRefusal(path);
    return fd;
}

int CASEngine::OpenScriptParent(std::string_view path, std::string& name)
{
    std::string resolved;
    const int fd = mPathPolicy.OpenParent(path, name, resolved);
    if (fd < 0 && resolved.empty())
        LogRefusal(path);
    return fd;
}

bool CASEngine::ReadScriptFile(std::string_view path, std::string& text, std::string& resolved)
{
    if (mPathPolicy.ReadFile(path, text.max_size(), text, resolved))
        return true;
    if (resolved.empty())
        LogRefusal(path);
    return false;
}

// ---- callbacks ----

void CASEngine::MessageCallback(const asSMessageInfo* message, void* engine)
{
    static_cast<CASEngine*>(engine)->OnMessage(message);
}

// Compiler messages are dropped when there is no log, unlike exceptions, which Report then sends
// to the error output.
void CASEngine::OnMessage(const asSMessageInfo* message)
{
    if (mLog == nullptr)
        return;
    if (message == nullptr)
    {
        mLog->Log(2, "Unknown Error", 0);
        return;
    }
    // Errors are logged as kind 0, warnings as 1 and the rest as 2 without a prefix.
    int kind = 2;
    std::string text;
    if (message->type == asMSGTYPE_ERROR)
    {
        kind = 0;
        text = "Error: ";
    }
    else if (message->type == asMSGTYPE_WARNING)
    {
        kind = 1;
        text = "Warning: ";
    }
    text += message->message != nullptr ? message->message : "";
    text += Location(message->section, message->row, message->col);
    mLog->Log(kind, text.c_str(), 0);
}

void CASEngine::Report(int kind, const std::string& text)
{
    // Without a log of its own a call reports to the standing log or the error output; to the
    // error output, or a standing log that asked for it, each text (with its place) once per
    // engine: a timer's script failing at every tick fills neither.
    if (!mCallLog && (mLog == nullptr || mReportOnce) && !mReported.emplace(text).second)
        return;
    if (mLog != nullptr)
        mLog->Log(kind, text.c_str(), 0);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void CASEngine::ExceptionCallback(asIScriptContext* context, void* engine)
{
    static_cast<CASEngine*>(engine)->OnException(context);
}

void CASEngine::OnException(asIScriptContext* context)
{
    int column = 0;
    const char* section = nullptr;
    const int line = context->GetExceptionLineNumber(&column, &section);
    const char* what = context->GetExceptionString();
    Report(0, std::string("Exception: ") + (what != nullptr ? what : "") + Location(section, line, column));
}

void CASEngine::LineCallback(asIScriptContext* context, void* engine)
{
    static_cast<CASEngine*>(engine)->OnLine(context);
}

// The library calls this while a script runs. Memory is checked at each call and the clock only
// now and then; once mTimedOut is set, both checks are skipped and each further call aborts at
// once.
void CASEngine::OnLine(asIScriptContext* context)
{
    if (!mTimedOut)
    {
        // What the engine allocates is never refused where it is allocated; a script past a
        // budget is stopped here, the whole call unwinding as for a timeout.
        if (mLedger->IsOver())
        {
            if (!mOutOfMemory)
            {
                int column = 0;
                const char* section = nullptr;
                const int line = context->GetLineNumber(0, &column, &section);
                Report(0, "Exception: Out of memory" + Location(section, line, column));
            }
            // Besides keeping the outer levels from reporting again, this flag makes the Collect
            // after the call run a full cycle.
            mOutOfMemory = true;
            context->Abort();
            return;
        }
        // Reading the clock on every statement would cost more than the statement.
        if ((++mLineCount & 63u) != 0)
            return;
        // Reached at counts 64, 128, 192 and so on, where the low six bits are zero. A script may
        // thus overrun its budget by up to 63 calls before it is noticed.
        const auto now = mClock ? mClock() : std::chrono::steady_clock::now();
        if (now - mCallStart <= mTimeBudget)
            return;
        mTimedOut = true;
        mTimeoutLogged = false;
    }
    // An abort cannot be caught by the script; every script level that resumes after a nested
    // call is aborted in turn, so the whole call unwinds. The innermost reports it, once.
    if (!mTimeoutLogged)
    {
        mTimeoutLogged = true;
        int column = 0;
        const char* section = nullptr;
        const int line = context->GetLineNumber(0, &column, &section);
        Report(0, "Exception: script timeout" + Location(section, line, column));
    }
    context->Abort();
}

int CASEngine::IncludeCallback(const char* include, const char* from, CScriptBuilder* builder, void* data)
{
    auto* self = static_cast<CASEngine*>(data);
    std::filesystem::path path(include != nullptr ? include : "");
    // From /scripts/main.as an include of lib/a.as becomes /scripts/lib/a.as. For an inline
    // section without a base folder the path stays relative and goes to the path policy as it is.
    if (path.is_relative())
    {
        // Relative to the including file (its section is named by its resolved path); inline
        // sections include from the base folder.
        std::filesystem::path including(from != nullptr ? from : "");
        // With an error code the file test answers false on failure and throws nothing through the
        // script builder.
        std::error_code error;
        if (including.is_absolute() && std::filesystem::is_regular_file(including, error))
            path = including.parent_path() / path;
        else if (!self->mPathPolicy.GetBaseFolder().empty())
            path = std::filesystem::path(self->mPathPolicy.GetBaseFolder()) / path;
    }
    std::string text;
    std::string resolved;
    if (!self->ReadScriptFile(path.string(), text, resolved))
        return -1;
    // Named by its resolved path, the file can have relative includes of its own. The builder
    // skips a section whose name it has already, so files that include each other do not loop.
    return builder->AddSectionFromMemory(resolved.c_str(), text.c_str(), static_cast<unsigned>(text.size()), 0);
}

// ---- built-ins ----

void CASEngine::Print(const std::string& text)
{
    // Without a log the text goes to standard output just as it is, with no line break added.
    if (mLog != nullptr)
        mLog->Log(2, text.c_str(), 0);
    else if (!text.empty())
        std::printf("%s", text.c_str());
}

double CASEngine::Rand(double min, double max)
{
    // For a range from 2 to 4, a drawn 0 gives 2 and a drawn 4294967295 gives 4, up to rounding.
    const auto u = static_cast<std::uint32_t>(mRandom());
    return min + u * ((max - min) * kRandScale);
}

// True means that the command must not run. The warning comes once until the next Shutdown,
// however often a script tries.
bool CASEngine::RefuseShell()
{
    if (AreShellCommandsAllowed())
        return false;
    if (!mShellWarned && mLog != nullptr)
        mLog->Log(1, "Warning: system() is disabled: shell commands are not allowed to scripts", 0);
    mShellWarned = true;
    return true;
}

int CASEngine::System(const std::string& command)
{
    if (RefuseShell())
        return -1;
    // For an empty command std::system gets null, which asks whether a shell is available and runs
    // nothing.
    return std::system(command.empty() ? nullptr : command.c_str());
}

int CASEngine::SystemWithOutput(const std::string& command, std::string& out)
{
    if (RefuseShell())
        return -1;
    if (command.empty())
        return -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return errno;
    // fgets takes at most 127 characters at a time; a longer line arrives in several rounds, and
    // the appending joins it again.
    char line[128];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        out += line;
    // This is the wait status and not the bare exit code: on Linux a command that exits with 3
    // gives 768.
    return pclose(pipe);
}

bool CASEngine::ExecText(const std::string& code)
{
    // Compiled into the module of the calling script and run on the same context, whose state CRun
    // pushes for the time of the run.
    return ExecuteLocalFunction(mEngine, code.c_str(), nullptr, 0, mModule, mContext) == 0;
}

bool CASEngine::ExecBytecode(const void* bytecode)
{
    // The script hands back the interface pointer it was given, hence this cast. The null log
    // leaves the caller's log in place.
    return static_cast<const Core::IRefCountItem<IASScript&>*>(bytecode)->GetItem().Execute(nullptr);
}

void* CASEngine::Compile(const std::string& code)
{
    // Code that does not compile gives the calling script a null handle.
    CASScript* script = CompileScript(code.c_str(), nullptr, nullptr, 0);
    return script != nullptr ? static_cast<Core::IRefCountItem<IASScript&>*>(new CASBytecode(script)) : nullptr;
}

void* CASEngine::EvalText(const std::string& code)
{
    void* any = nullptr;
    if (!EnsureModule())
        return nullptr;
    const std::string wrapped = WrapEvalCode(mEngine, code);
    if (ExecuteLocalFunction(mEngine, wrapped.c_str(), &any, mAnyHandleTypeId, mModule, mContext) != 0)
        return nullptr;
    // The reference that CopyReturnValue added passes to the script that called eval.
    return any;
}

void* CASEngine::EvalBytecode(const void* bytecode)
{
    void* any = nullptr;
    // The return type is compared after the run. Bytecode from compile() returns nothing, so it
    // runs but gives null here; a value needs bytecode from compileEval().
    if (!static_cast<const Core::IRefCountItem<IASScript&>*>(bytecode)->GetItem().Evaluate(&any, mAnyHandleTypeId, nullptr))
        return nullptr;
    return any;
}

void* CASEngine::CompileEval(const std::string& code)
{
    if (!EnsureModule())
        return nullptr;
    // Compiled for the same any@ type that EvalBytecode asks for later, or the comparison in
    // Evaluate would fail.
    CASScript* script = CompileExpression(WrapEvalCode(mEngine, code).c_str(), mAnyHandleTypeId, nullptr);
    return script != nullptr ? static_cast<Core::IRefCountItem<IASScript&>*>(new CASBytecode(script)) : nullptr;
}

// ---- CASScript ----

CASEngine::CASScript::CASScript(asIScriptFunction* function, CASEngine& engine) : mFunction(function), mEngine(&engine)
{
    // The function's reference is taken over without an AddRef, and Detach releases it. The engine
    // lists the script so that Shutdown can reach it.
    engine.mScripts.insert(this);
}

CASEngine::CASScript::~CASScript()
{
    // Tells an Evaluate of this object that is still on the stack not to touch its members again.
    if (mGone != nullptr)
        *mGone = true;
    // The entry has to go before Detach, which forgets the engine. After a Shutdown mEngine is
    // null and the set is already empty.
    if (mEngine != nullptr)
        mEngine->mScripts.erase(this);
    Detach();
}

// A second call does nothing, as both pointers are null by then; the destructor relies on this for
// scripts that Shutdown has detached.
void CASEngine::CASScript::Detach() noexcept
{
    if (mFunction != nullptr)
        mFunction->Release();
    mFunction = nullptr;
    mEngine = nullptr;
}

bool CASEngine::CASScript::Execute(Core::IMessageLog* log)
{
    return Evaluate(nullptr, 0, log);
}

bool CASEngine::CASScript::Evaluate(void* result, int typeId, Core::IMessageLog* log)
{
    // Refused for a script whose engine was shut down and for one that ran into the time budget
    // before.
    if (mEngine == nullptr || mStopped)
        return false;
    CASEngine& engine = *mEngine;
    CLogScope scope(engine, log);
    asIScriptContext* context = engine.mContext;
    if (mFunction == nullptr || context == nullptr)
        return false;
    // The script may destroy this object (the item that holds its command): the run goes on with
    // the function's own reference, and this object is not touched once it went.
    asIScriptFunction* function = mFunction;
    function->AddRef();
    bool gone = false;
    // Runs of the same script can nest. Each has its own flag on its stack, and mGone points at
    // the innermost one.
    bool* previousGone = mGone;
    mGone = &gone;
    bool answer = false;
    {
        CASEngineAccess::CRun run(&engine, context);
        const bool finished = run.Started() && run.Execute(function) == asEXECUTION_FINISHED;
        // The flag belongs to the whole call, so the scripts that unwind from a timeout are each
        // stopped, not only the innermost. Memory trouble does not stop a script for good.
        if (!gone && engine.mTimedOut)
            mStopped = true; // until the scripts are built again
        // A null result with type 0 accepts whatever the function returns; otherwise the types
        // must be equal. The value is copied inside this block, because its end may pop the
        // context's state and collect garbage.
        if (finished)
            answer = (result == nullptr && typeId == 0)
                     || (function->GetReturnTypeId() == typeId
                         && (result == nullptr || typeId == 0 || CopyReturnValue(engine.mEngine, context, result, typeId) == 0));
    }
    // If the object went, the destructor could reach only the innermost flag, so the news is
    // passed outwards here from run to run. Otherwise the outer run gets its flag back.
    if (!gone)
        mGone = previousGone;
    else if (previousGone != nullptr)
        *previousGone = true;
    function->Release();
    return answer;
}

// ---- local functions ----

asIScriptFunction* CompileLocalFunction(asIScriptEngine* engine, const char* code, int returnTypeId,
                                        asIScriptModule* module, const char* section, int line)
{
    if (engine == nullptr || code == nullptr)
        return nullptr;
    // With type 0 and the code x = 1, the text is "void _LocalScript_() {", then x = 1 on a line
    // of its own, then ";}".
    std::string text = returnTypeId == 0 ? std::string("void") : std::string(engine->GetTypeDeclaration(returnTypeId, true));
    text += std::string(" ") + kLocalName + "() {\n";
    text += code;
    // The line break ends a // comment on the code's last line, and the semicolon completes a
    // statement that was left without one.
    text += "\n;}";
    asITypeInfo* keptType = nullptr;
    if (module == nullptr)
    {
        // Discarding the previous local module must not free the return type.
        if (returnTypeId & asTYPEID_MASK_OBJECT)
        {
            keptType = engine->GetTypeInfoById(returnTypeId);
            if (keptType != nullptr)
                keptType->AddRef();
        }
        module = engine->GetModule(kLocalName, asGM_ALWAYS_CREATE);
    }
    asIScriptFunction* function = nullptr;
    const char* name = section != nullptr && *section != '\0' ? section : kLocalName;
    const int result = module != nullptr ? module->CompileFunction(name, text.c_str(), line - 1, 0, &function) : -1;
    if (keptType != nullptr)
        keptType->Release();
    if (result < 0)
    {
        if (function != nullptr)
            function->Release();
        return nullptr;
    }
    // The one reference from CompileFunction passes to the caller, who has to release it.
    return function;
}

int ExecuteLocalFunction(asIScriptEngine* engine, const char* code, void* result, int returnTypeId,
                         asIScriptModule* module, asIScriptContext* context)
{
    asIScriptFunction* function = CompileLocalFunction(engine, code, returnTypeId, module, nullptr, 0);
    if (function == nullptr)
        return -1;
    // Null for a script engine that no CASEngine owns; the code then runs without budgets.
    CASEngine* owner = CASEngine::FromScriptEngine(engine);
    asIScriptContext* created = nullptr;
    if (context == nullptr)
    {
        created = engine->CreateContext();
        if (created == nullptr)
        {
            function->Release();
            return -1;
        }
        // A context made here starts without callbacks; with them the owner's budgets hold for it
        // as for the shared one.
        if (owner != nullptr)
            CASEngineAccess::PrepareContext(*owner, created);
        context = created;
    }
    int answer = -1;
    {
        // This block must end before the context is released below, because the run's destructor
        // may still pop its state.
        CASEngineAccess::CRun run(owner, context);
        if (run.Started())
        {
            // If the script does not finish, the answer stays an error code or a state such as
            // aborted, so only 0 means success.
            answer = run.Execute(function);
            if (answer == asEXECUTION_FINISHED)
            {
                answer = 0;
                if (result != nullptr && returnTypeId != 0)
                    answer = CopyReturnValue(engine, context, result, returnTypeId);
            }
        }
    }
    function->Release();
    if (created != nullptr)
        created->Release();
    return answer;
}

// Turns an expression into a body that returns an any. Code that has a return of its own is passed
// on unchanged and must itself return something that fits any@.
std::string WrapEvalCode(asIScriptEngine* engine, std::string_view code)
{
    // Only the keyword counts: not an identifier such as returnValue, a literal or a comment.
    std::size_t at = 0;
    while (at < code.size())
    {
        asUINT length = 0;
        const asETokenClass kind = engine->ParseToken(code.data() + at, code.size() - at, &length);
        // A token without length would leave the position where it is and the loop would never
        // end.
        if (length == 0)
            break;
        if (kind == asTC_KEYWORD && code.substr(at, length) == "return")
            return std::string(code);
        at += length;
    }
    std::string_view body = code;
    while (!body.empty() && (body.back() == ' ' || body.back() == '\t' || body.back() == '\n' || body.back() == '\r'))
        body.remove_suffix(1);
    // One closing semicolon is dropped, because it would not compile inside the parentheses.
    if (!body.empty() && body.back() == ';')
        body.remove_suffix(1);
    // The code 1 + 2; becomes return any(1 + 2);.
    return "return any(" + std::string(body) + ");";
}

} // namespace Velmor::AngelScriptEngine
