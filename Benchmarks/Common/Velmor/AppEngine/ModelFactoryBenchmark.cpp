// The model factory: a file of 1,000 PARAMs, 1,000 PARAM_LINKs and 100 FORMULA_PARAMs built through
// both passes, beside a SAX2 pass of the XML library over the same bytes and the same parameters
// registered by hand; the same file parsed once with 10 ids listed as required (the links still
// require the parameters they name; the formula objects nobody names are skipped); and a change
// travelling through a
// chain of 100 PARAM_LINKs beside 100 direct writes.
#include "Support/InlineScheduling.h"
#include "Support/RatioReporter.h"
#include "Support/XercesReference.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Velmor;

namespace
{

using VelmorBench::CIdleTimer;
using VelmorBench::CInlineInvoker;

std::string ModelText(bool requireTen)
{
    std::string xml = "<MODEL>\n";
    // Lists just p0 to p9; the other 990 parameters come in through the links that name them.
    if (requireTen)
        xml += "<REQUIRED_OBJECTS object_ids='p0;p1;p2;p3;p4;p5;p6;p7;p8;p9'/>\n";
    for (int i = 0; i < 1000; ++i)
        xml += "<PARAM id='p" + std::to_string(i) + "' min='0' max='10' default='1' unit='dB' value_format='.2'/>\n";
    // The links form a ring: for i = 999 the target is (999 + 1) % 1000 = 0, so p999 leads back to
    // p0 and no link names an undefined parameter.
    for (int i = 0; i < 1000; ++i)
        xml += "<PARAM_LINK from='p" + std::to_string(i) + "' to='p" + std::to_string((i + 1) % 1000) + "'/>\n";
    // Each formula reads two neighbours: f0 is p0*2+p1 and f99 is p99*2+p100, well within the
    // 1,000 parameters defined above.
    for (int i = 0; i < 100; ++i)
        xml += "<FORMULA_PARAM id='f" + std::to_string(i) + "' formula='p" + std::to_string(i) + "*2+p" +
               std::to_string(i + 1) + "'/>\n";
    return xml + "</MODEL>\n";
}

/** The file on disk (the factory reads files), written once per process. */
const std::string& ModelFile(bool requireTen)
{
    // The process id in the name keeps two runs at the same time from writing over each other's
    // files, and the suffix keeps the two variants apart.
    static const auto write = [](bool ten) {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("velmor-bench-model-" + std::to_string(::getpid()) + (ten ? "-ten" : "") + ".model"))
                                     .string();
        std::ofstream(path, std::ios::binary) << ModelText(ten);
        return path;
    };
    static const std::string all = write(false);
    static const std::string ten = write(true);
    return requireTen ? ten : all;
}

// Declared so that the parser and the model are destroyed before the log, the invoker and the
// timer they point to. Factories in the benchmarks are created after a setup and so go before it.
struct CModelSetup
{
    CIdleTimer timer;
    CInlineInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
};

void BM_ModelFactory_BothPasses(benchmark::State& state)
{
    const std::string& path = ModelFile(false);
    for (auto _ : state)
    {
        // Creating and destroying the setup is part of the timing. The benchmark that registers
        // parameters by hand does the same, so this cost falls on both sides of that ratio.
        CModelSetup setup;
        AppEngine::CSkinModelFactory factory(&setup.log, &setup.parser, &setup.model, nullptr);
        factory.PreParseModel(path.c_str());
        if (!factory.ParseModel(path.c_str(), true))
            state.SkipWithError("the model did not build");
    }
}
BENCHMARK(BM_ModelFactory_BothPasses)->Unit(benchmark::kMillisecond);

void BM_ModelFactory_TenRequired(benchmark::State& state)
{
    const std::string& path = ModelFile(true);
    for (auto _ : state)
    {
        CModelSetup setup;
        AppEngine::CSkinModelFactory factory(&setup.log, &setup.parser, &setup.model, nullptr);
        // Runs the second pass without a PreParseModel before it. p999 is not among the ten listed
        // ids, so finding it shows that the links brought in the parameters they name.
        if (!factory.ParseModel(path.c_str(), true) || setup.model.GetObjects().GetObject("p999") == nullptr)
            state.SkipWithError("the model did not build");
    }
}
BENCHMARK(BM_ModelFactory_TenRequired)->Unit(benchmark::kMillisecond);

void BM_Ref_XercesSAX2_ModelFile(benchmark::State& state)
{
    // Parses the text from memory, so the reading of the file counts for the factory but not for
    // this reference.
    VelmorBench::RunXercesSAX2(state, ModelText(false));
}
BENCHMARK(BM_Ref_XercesSAX2_ModelFile)->Unit(benchmark::kMillisecond);

void BM_Ref_ParamsByHand(benchmark::State& state)
{
    // The ids are made ahead of the loop, so that building strings is not charged to the
    // registration.
    std::vector<std::string> ids;
    for (int i = 0; i < 1000; ++i)
        ids.push_back("p" + std::to_string(i));
    for (auto _ : state)
    {
        CModelSetup setup;
        for (const auto& id : ids)
        {
            auto* param = new DataModel::Objects::CCaptureParam();
            // Repeats the max, default and unit that ModelText writes for a PARAM. The links and
            // formulas of the file have no counterpart here, so the ratio includes their cost on
            // the factory's side.
            param->GetInfoObject().SetMaxValue(10);
            param->GetInfoObject().SetDefaultValue(1);
            param->GetInfoObject().SetUnit("dB");
            param->SetValue(1);
            setup.model.AddCaptureParam(id.c_str(), param, nullptr, true);
        }
    }
}
BENCHMARK(BM_Ref_ParamsByHand)->Unit(benchmark::kMillisecond);

/** 101 parameters, c0 → c1 → … → c100 through PARAM_LINKs. */
struct CChain : CModelSetup
{
    CChain()
    {
        std::string xml = "<MODEL>";
        // The high max leaves room for the benchmarks, which raise the value by 1 in each
        // iteration.
        for (int i = 0; i <= 100; ++i)
            xml += "<PARAM id='c" + std::to_string(i) + "' max='1000000'/>";
        for (int i = 0; i < 100; ++i)
            xml += "<PARAM_LINK from='c" + std::to_string(i) + "' to='c" + std::to_string(i + 1) + "'/>";
        xml += "</MODEL>";
        path = (std::filesystem::temp_directory_path() / ("velmor-bench-chain-" + std::to_string(::getpid()))).string();
        std::ofstream(path, std::ios::binary) << xml;
        AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
        factory.PreParseModel(path.c_str());
        factory.ParseModel(path.c_str(), true);
        // Position i holds parameter ci, so params[0] is the head of the chain and params[100] its
        // end. The pointers are only borrowed: the model is in the base struct and outlives this
        // vector.
        for (int i = 0; i <= 100; ++i)
            params.push_back(AppEngine::FindAppObject<DataModel::ICaptureParam>(
                model.GetObjects(), ("c" + std::to_string(i)).c_str(), false));
    }
    // The constructor has already read the file, so it can go while the model in the base still
    // exists.
    ~CChain() { std::filesystem::remove(path); }
    std::string path;
    std::vector<DataModel::ICaptureParam*> params;
};

void BM_LinkChain_100(benchmark::State& state)
{
    CChain chain;
    double value = 0;
    for (auto _ : state)
    {
        // A new value each time makes every write a real change that has to travel down the chain.
        chain.params[0]->SetValue(value += 1);
        benchmark::DoNotOptimize(chain.params[100]->GetValue());
    }
    // Checked once, outside the timing. The value equals the number of iterations, so after 500 of
    // them c100 must hold 500; whole numbers of this size are exact in a double, so != is enough.
    if (chain.params[100]->GetValue() != value)
        state.SkipWithError("the change did not reach the end of the chain");
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_LinkChain_100);

void BM_Ref_DirectSetValue_100(benchmark::State& state)
{
    CChain chain;
    // Has to come before the loop: with the links in place, each direct write would also run
    // through the rest of the chain.
    chain.model.DisconnectAll(); // plain parameters, no links
    double value = 0;
    for (auto _ : state)
    {
        value += 1;
        // Writes 101 parameters, c0 included, because the linked run also sets c0 and then changes
        // 100 more. The item count stays at 100 in both, which is the number of links.
        for (int i = 0; i <= 100; ++i)
            chain.params[i]->SetValue(value);
        benchmark::DoNotOptimize(chain.params[100]->GetValue());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Ref_DirectSetValue_100);

const bool ratios =
    VelmorBench::AddRatio("model file, both passes / XML library SAX2 of the same bytes",
                          "BM_ModelFactory_BothPasses", "BM_Ref_XercesSAX2_ModelFile") &&
    VelmorBench::AddRatio("model file, both passes / 1,000 parameters by hand", "BM_ModelFactory_BothPasses",
                          "BM_Ref_ParamsByHand") &&
    VelmorBench::AddRatio("model file, 10 ids required / both passes", "BM_ModelFactory_TenRequired",
                          "BM_ModelFactory_BothPasses") &&
    VelmorBench::AddRatio("change through 100 links / 100 direct writes", "BM_LinkChain_100",
                          "BM_Ref_DirectSetValue_100");

} // namespace
