#pragma once

#include "Velmor/AngelScriptEngine/CScriptLedger.h"
#include "Velmor/AngelScriptEngine/CScriptPathPolicy.h"
#include "Velmor/AngelScriptEngine/IASScript.h"

#include <angelscript.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>

BEGIN_AS_NAMESPACE
class CScriptBuilder;
END_AS_NAMESPACE

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AngelScriptEngine
{
using namespace AngelScript;

/** One AngelScript engine with its execution context, its current module, a script builder and
    the built-in functions print, rand, system, exec, compile, eval and compileEval. Compiler
    messages and script exceptions go to a message log: the one a call is given, else the standing
    one. Scripts run in a sandbox: every path they name passes the engine's path policy, shell
    commands run only when the process allows them, references into containers are safe, the
    stacks and the nesting of script calls are bounded, a call that outlasts the time budget is
    aborted (global initializers too) and its script is not run again, and what the scripts hold
    is bounded by the engine's memory and reference budgets: past them a script raises "Out of
    memory". Exceptions, "Out of memory" and "script timeout" among them, go to the process's error
    output when there is no log; a call without a log of its own reports each text once. The garbage collector takes a step after each call from outside, a full cycle when a
    budget is nearly reached. One engine is used by one thread at a time; there are no locks. */
class CASEngine
{
public:
    class CASScript;
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    using TLibraryRegistration = void (*)(CASEngine& engine);

    static constexpr std::chrono::milliseconds kDefaultTimeBudget{10000};
    static constexpr asUINT kMaxStackBytes = 1u << 20;
    static constexpr asUINT kMaxCallStack = 4096;
    static constexpr asUINT kMaxNestedCalls = 32;
    /** What all script arrays of the process hold together at most, by default; an array that
        would grow past it raises "Out of memory" in its script. */
    static constexpr std::size_t kDefaultArrayMemoryLimit = std::size_t(256) << 20;
    /** What the scripts of one engine may hold at most, in bytes: script objects, arrays, values,
        dictionaries, the engine's stacks while they run, and bitmaps. */
    static constexpr std::size_t kDefaultMemoryBudget = std::size_t(256) << 20;
    /** How many references the scripts of one engine may hold at most (each pointer-sized slot of
        a counted block counts as one); kept well under the million references to one object at
        which the script library stops the process. */
    static constexpr std::size_t kDefaultReferenceBudget = 800000;

    CASEngine();
    CASEngine(const CASEngine&) = delete;
    CASEngine& operator=(const CASEngine&) = delete;
    virtual ~CASEngine();

    virtual void GarbageCollectStep();
    virtual void GarbageCollectFull();

    void SetMessageLog(Core::IMessageLog* log) noexcept { mLog = log; }
    /** Whether what calls without a log of their own raise reaches the standing log once per text
        and engine (a model's log, which lives as long as the model) instead of every time. */
    void SetReportOnce(bool once) noexcept { mReportOnce = once; }
    /** Creates and configures a fresh engine, after a Shutdown of the previous one. */
    [[nodiscard]] bool Initialize(Core::IMessageLog* log);
    /** Releases context, engine and builder; scripts it compiled must be gone before. */
    void Shutdown();

    asIScriptEngine* GetScriptEngine() const noexcept { return mEngine; }
    asIScriptModule* GetModule() const noexcept { return mModule; }

    /** Adds a file the path policy lets scripts read as a section of the current module, read
        from a descriptor opened under the check; a refused path is logged and answers false.
        Adding a file widens nothing the policy allows. */
    [[nodiscard]] bool AddScriptFile(const char* path, Core::IMessageLog* log);
    /** A section name already added is skipped and answers true. */
    [[nodiscard]] bool AddScriptCode(const char* section, const char* code, Core::IMessageLog* log, int lineOffset);
    [[nodiscard]] bool BuildScripts(Core::IMessageLog* log);
    /** The code as a local function returning nothing; the caller owns the result, null on failure. */
    CASScript* CompileScript(const char* code, Core::IMessageLog* log, const char* section, int line);
    /** The code as a local function returning typeId; the caller owns the result, null on failure. */
    CASScript* CompileExpression(const char* code, int typeId, Core::IMessageLog* log);
    /** Runs code as the body of a function returning "string"; on success output is a new[] text
        the caller releases, otherwise null. */
    [[nodiscard]] bool EvaluateString(const char* code, char*& output, Core::IMessageLog* log);
    /** "OpenGL", "Vm::Graphics" or "Vm::GUI", registered once per engine; other names answer false. */
    bool RegisterLibrary(const char* name);
    /** Process-wide: what registers a named library (null: nothing to register yet). */
    static void SetLibraryRegistration(const char* name, TLibraryRegistration registration);

    // The sandbox.
    CScriptPathPolicy& GetPathPolicy() noexcept { return mPathPolicy; }
    /** Checks a path a script named; a refusal logs a warning and answers false. */
    [[nodiscard]] bool CheckScriptPath(std::string_view path, CScriptPathPolicy::EAccess access, std::string& resolved);
    /** The path opened under the policy (CScriptPathPolicy::Open); a refusal logs a warning and
        answers -1. */
    [[nodiscard]] int OpenScriptPath(std::string_view path, CScriptPathPolicy::EAccess access, int flags);
    /** The folder holding a path scripts write (CScriptPathPolicy::OpenParent); a refusal logs a
        warning and answers -1. */
    [[nodiscard]] int OpenScriptParent(std::string_view path, std::string& name);
    /** The whole text of a file scripts may read, read under the policy; false when refused. */
    [[nodiscard]] bool ReadScriptFile(std::string_view path, std::string& text, std::string& resolved);
    /** Process-wide, off by default: whether "system" may run shell commands. */
    static void SetShellCommandsAllowed(bool allowed) noexcept;
    static bool AreShellCommandsAllowed() noexcept;
    /** Process-wide: the bound on the bytes of all script arrays (tests lower it), and what they
        hold now. */
    static void SetArrayMemoryLimit(std::size_t bytes) noexcept;
    static std::size_t GetArrayMemoryLimit() noexcept;
    static std::size_t GetArrayMemoryInUse() noexcept;
    /** Tests: lower budgets for this engine's scripts. */
    void SetBudgets(std::size_t bytes, std::size_t references);
    /** What this engine's scripts hold now. */
    const CScriptLedger& GetLedger() const noexcept { return *mLedger; }
    /** How long one call from outside into scripts may run before it is aborted. */
    void SetTimeBudget(std::chrono::nanoseconds budget) noexcept { mTimeBudget = budget; }
    /** Process-wide, for tests: the time budget of engines made from now on (kDefaultTimeBudget
        unless set). */
    static void SetDefaultTimeBudget(std::chrono::nanoseconds budget) noexcept;
    /** Tests: the clock the time budget is measured with (null: the steady clock). */
    void SetClock(TClock clock) { mClock = std::move(clock); }

    Core::IMessageLog* GetMessageLog() const noexcept { return mLog; }
    /** The engine of a running script's context (null outside scripts). */
    static CASEngine* FromScriptEngine(asIScriptEngine* engine);

private:
    friend class CASScript;
    friend struct CASEngineAccess;
    class CLogScope;

    bool EnsureModule();
    void RegisterBuiltIns();
    void PrepareContext(asIScriptContext* context);
    /** After the outermost call: a collection step, or a full cycle when a budget is nearly reached. */
    void Collect();
    /** Clears the handles that script objects, arrays and dictionaries in the collector hold, so
        that the collector frees a long chain in one pass instead of one link per pass. */
    void SeverCollectedReferences();
    /** The classes of the built module, counted by what their objects may hold. */
    void CountObjectReferences();
    /** A script's exception or a bound it reached: to the call's log; else to the standing log or,
        without one, the process's error output (a loaded model keeps no log) once per text. */
    void Report(int kind, const std::string& text);
    void OnLine(asIScriptContext* context);
    void OnException(asIScriptContext* context);
    void OnMessage(const asSMessageInfo* message);
    static void MessageCallback(const asSMessageInfo* message, void* engine);
    static void ExceptionCallback(asIScriptContext* context, void* engine);
    static void LineCallback(asIScriptContext* context, void* engine);
    static asIScriptContext* RequestContext(asIScriptEngine* engine, void* data);
    static void ReturnContext(asIScriptEngine* engine, asIScriptContext* context, void* data);
    static int IncludeCallback(const char* include, const char* from, CScriptBuilder* builder, void* engine);

    // Built-ins (registered on this object).
    void Print(const std::string& text);
    double Rand(double min, double max);
    int System(const std::string& command);
    int SystemWithOutput(const std::string& command, std::string& out);
    bool ExecText(const std::string& code);
    bool ExecBytecode(const void* bytecode);
    void* Compile(const std::string& code);
    void* EvalText(const std::string& code);
    void* EvalBytecode(const void* bytecode);
    void* CompileEval(const std::string& code);
    bool RefuseShell();
    void LogRefusal(std::string_view path);

    asIScriptEngine* mEngine = nullptr;
    asIScriptContext* mContext = nullptr;
    asIScriptModule* mModule = nullptr;
    std::unique_ptr<CScriptBuilder> mBuilder;
    Core::IMessageLog* mLog = nullptr;
    // Whether mLog is the running call's own log rather than the standing one.
    bool mCallLog = false;
    bool mReportOnce = false;
    std::unordered_set<std::string> mReported;
    bool mOpenGLRegistered = false;
    bool mGraphicsRegistered = false;
    bool mGUIRegistered = false;
    int mAnyHandleTypeId = 0;
    int mStringTypeId = 0;
    std::mt19937 mRandom;

    CScriptPathPolicy mPathPolicy;
    bool mShellWarned = false;
    std::unordered_set<std::string> mRefusedPaths;
    std::chrono::nanoseconds mTimeBudget;
    TClock mClock;
    std::chrono::steady_clock::time_point mCallStart;
    int mRunDepth = 0;
    unsigned mLineCount = 0;
    bool mTimedOut = false;
    bool mTimeoutLogged = false;
    bool mOutOfMemory = false;
    CScriptLedger* mLedger;
    CScriptLedger* mOuterLedger = nullptr;
    // Scripts compiled by this engine and still alive, detached by Shutdown.
    std::unordered_set<CASScript*> mScripts;
};

/** A function compiled by an engine. Once that engine shuts down (or initializes again) it does
    nothing: Execute and Evaluate answer false. */
class CASEngine::CASScript final : public IASScript
{
public:
    CASScript(asIScriptFunction* function, CASEngine& engine);
    CASScript(const CASScript&) = delete;
    CASScript& operator=(const CASScript&) = delete;
    ~CASScript() override;

    bool Execute(Core::IMessageLog* log) override;
    bool Evaluate(void* result, int typeId, Core::IMessageLog* log) override;

private:
    friend class CASEngine;
    /** The engine shuts down: the function goes now, while the engine is still there. */
    void Detach() noexcept;

    asIScriptFunction* mFunction;
    CASEngine* mEngine;
    /** A run that timed out: the script is not run again. */
    bool mStopped = false;
    // Set when this object is destroyed by the script it runs.
    bool* mGone = nullptr;
};

/** Compiles code as a local function "<type> _LocalScript_()" that sees the module's globals;
    the caller releases the answer (null when it does not compile). */
asIScriptFunction* CompileLocalFunction(asIScriptEngine* engine, const char* code, int returnTypeId,
                                        asIScriptModule* module, const char* section, int line);
/** Compiles and runs code as a local function: 0 when it ran to its end, the context's state when
    it did not finish, -1 when it could not be compiled or started. */
int ExecuteLocalFunction(asIScriptEngine* engine, const char* code, void* result, int returnTypeId,
                         asIScriptModule* module, asIScriptContext* context);
/** What eval() runs: the code unchanged when it holds the keyword "return", else "return any(code);". */
std::string WrapEvalCode(asIScriptEngine* engine, std::string_view code);

} // namespace Velmor::AngelScriptEngine
