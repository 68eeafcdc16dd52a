/*
 * Times the script engine in two pairs: an empty compiled script against a virtual C++ call, and
 * eval of source text against eval of bytecode prepared beforehand. The script benchmarks build an
 * engine of their own and compile their script before the loop, so the loop holds just Execute.
 * The initializer of kRatios pairs the results by benchmark name before main hands over to
 * RunWithRatios.
 */
#include "Support/RatioReporter.h"
#include "Velmor/AngelScriptEngine/CASEngine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using Velmor::AngelScriptEngine::CASEngine;

namespace
{
// Aborts the process when Initialize fails, so the benchmarks use the engine without a check of
// their own.
std::unique_ptr<CASEngine> MakeEngine()
{
    auto engine = std::make_unique<CASEngine>();
    if (!engine->Initialize(nullptr))
        std::abort();
    return engine;
}

// A script with an empty body, run from C++ as a command runs it.
void BM_ScriptEmptyCall(benchmark::State& state)
{
    const auto engine = MakeEngine();
    // Declared after engine, so the script is destroyed first, while its engine still exists.
    const std::unique_ptr<CASEngine::CASScript> script(engine->CompileScript("", nullptr, nullptr, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(script->Execute(nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptEmptyCall);

class IEmptyCall
{
public:
    virtual ~IEmptyCall() = default;
    virtual bool Call() = 0;
};
class CEmptyCall final : public IEmptyCall
{
public:
    bool Call() override { return true; }
};

void BM_CppVirtualCall(benchmark::State& state)
{
    std::unique_ptr<IEmptyCall> call = std::make_unique<CEmptyCall>();
    IEmptyCall* target = call.get();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(target); // hides the type, so the call stays virtual
        benchmark::DoNotOptimize(target->Call());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CppVirtualCall);

// eval of a text compiles it on every call; the reference evaluates bytecode compiled once.
void BM_EvalText(benchmark::State& state)
{
    const auto engine = MakeEngine();
    const std::unique_ptr<CASEngine::CASScript> script(engine->CompileScript("eval(\"1+2\");", nullptr, nullptr, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(script->Execute(nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvalText);

void BM_EvalBytecode(benchmark::State& state)
{
    const auto engine = MakeEngine();
    // The bytecode sits in a script global that is declared ahead of the loop, so the timed script
    // only names it. The code has to be added before the build, and || stops at the first step
    // that fails.
    if (!engine->AddScriptCode("main", "bytecode@ compiled = compileEval(\"1+2\");", nullptr, 0) || !engine->BuildScripts(nullptr))
        std::abort();
    const std::unique_ptr<CASEngine::CASScript> script(engine->CompileScript("eval(compiled);", nullptr, nullptr, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(script->Execute(nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvalBytecode);

const bool kRatios = VelmorBench::AddRatio("empty script call / C++ virtual call", "BM_ScriptEmptyCall", "BM_CppVirtualCall") &&
                     VelmorBench::AddRatio("eval(\"1+2\") / eval of compiled bytecode", "BM_EvalText", "BM_EvalBytecode");
} // namespace

int main(int argc, char** argv) { return VelmorBench::RunWithRatios(argc, argv); }
