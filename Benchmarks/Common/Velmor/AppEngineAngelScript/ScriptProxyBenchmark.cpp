/*
 * Measures what it costs a script to add one to a model parameter, against doing the same from
 * C++. Both benchmarks build their own small model from a temporary file, take the parameter's
 * capture interface from it and set it to 0. One then executes a script compiled once before the
 * loop, the other calls GetValue and SetValue directly. A ratio of the two is added during static
 * initialization, and main hands the run to RunWithRatios.
 */
#include "Support/HandScheduling.h"
#include "Support/RatioReporter.h"
#include "Velmor/AngelScriptEngine/IASScript.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/AppEngineAngelScript/Scripting.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Velmor;

namespace
{

/** A root model with one exposed parameter and its script engine. */
struct SScriptModel
{
    // Scripting is installed and the file pre-parsed before the real parse. A failure at any step
    // ends the process, so the benchmarks use engine and param without checks.
    SScriptModel()
    {
        AppEngineAngelScript::InstallScripting();
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("velmor-bench-model-" + std::to_string(::getpid()) + ".model");
        // The max leaves room for 1e12 increments from 0, more than a run reaches, so the sum does
        // not meet the limit midway.
        std::ofstream(path) << "<MODEL><EXPOSED_OBJECTS object_ids='p'/><PARAM id='p' max='1e12'/>"
                               "<SCRIPT script='int unused;'/></MODEL>";
        AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
        factory.PreParseModel(path.c_str());
        const bool loaded = factory.ParseModel(path.c_str(), true);
        std::filesystem::remove(path);
        // The cast gives null both when no engine was created and when it is of another type; the
        // test below catches either.
        engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(model.GetScriptEngineIfCreated());
        Runtime::IDynamicObject* object = model.GetObjects().GetObject("p");
        param = object != nullptr ? Runtime::QueryInterfaceAs<DataModel::ICaptureParam>(*object) : nullptr;
        if (!loaded || engine == nullptr || param == nullptr)
            std::abort();
    }

    Velmor::Testing::CHandTimer timer;
    Velmor::Testing::CHandQueue invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    AppEngineAngelScript::CASAppScriptEngine* engine = nullptr;
    DataModel::ICaptureParam* param = nullptr;
};

// "p = p + 1" run from C++ as a parameter's script command runs it: one call into the script, a
// read and a write through the proxy.
void BM_ScriptParamIncrement(benchmark::State& state)
{
    // The model is declared before the script, so the script is destroyed while the engine that
    // compiled it still exists.
    SScriptModel model;
    const std::unique_ptr<AngelScriptEngine::IASScript> script(
        model.engine->GetEngine().CompileScript("p = p + 1;", nullptr, nullptr, 0));
    // Compilation happens once, outside the timed loop, so only execution is measured.
    if (script == nullptr)
        std::abort();
    model.param->SetValue(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(script->Execute(nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptParamIncrement);

// The same read and write through the parameter's capture interface.
void BM_CppParamIncrement(benchmark::State& state)
{
    SScriptModel model;
    DataModel::ICaptureParam* param = model.param;
    param->SetValue(0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(param); // keeps the calls virtual
        // One read and one write, matching what "p = p + 1" does, so the ratio shows the cost of
        // the script call and the proxy.
        param->SetValue(param->GetValue() + 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CppParamIncrement);

const bool kRatios =
    VelmorBench::AddRatio("p = p + 1 by script / through the capture interface", "BM_ScriptParamIncrement", "BM_CppParamIncrement");

} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
