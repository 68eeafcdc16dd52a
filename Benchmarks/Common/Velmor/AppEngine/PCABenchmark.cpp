// Principal components: "PCAnalyze" of 200 preset files of the product's parameters, beside tinyxml2
// loading the same files alone and Eigen's self-adjoint solver on a matrix of that size alone; a
// synthesis on the map per call, beside its back-projection product alone.
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/InlineScheduling.h"
#include "Support/RatioReporter.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace Velmor;
using AppEngine::ModelActions::CPCADataPropertyValue;

namespace
{

constexpr int kFiles = 200;
// Taken from the plug-in's own count, so the files, the model and the matrices below follow when
// that count changes.
constexpr int kParams = PluginsFilters::CKordrax::kParamsCount;

struct CPresets
{
    CPresets() : folder(VelmorBench::PackageDataFolder() + "/pca")
    {
        std::filesystem::create_directories(folder);
        // A fixed seed, so repeated runs on the same standard library work on the same presets.
        std::mt19937 random(1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int f = 0; f < kFiles; ++f)
        {
            std::ofstream file(folder + "/preset" + std::to_string(f) + ".xml");
            file << "<Preset><Params>";
            for (int p = 0; p < kParams; ++p)
                file << "<p" << p << " value='" << unit(random) << "'/>";
            file << "</Params></Preset>";
        }
        for (int p = 0; p < kParams; ++p)
        {
            // Both lists are built in the same order, because an id and its path belong together
            // by position: p3 goes with Params/p3/value, the value attribute written above. The
            // first entry gets no separator.
            ids += (p == 0 ? "" : ";") + ("p" + std::to_string(p));
            paths += (p == 0 ? "" : ";") + ("Params/p" + std::to_string(p) + "/value");
        }
    }
    ~CPresets()
    {
        // This overload reports a failure through its argument instead of throwing a filesystem
        // error, which must not leave a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string ids;
    std::string paths;
};

const CPresets& Presets()
{
    // Created on first use and shared by the two benchmarks that need the files; its destructor
    // removes the folder when the process exits.
    static const CPresets presets;
    return presets;
}

void BM_PCAnalyze_200Presets(benchmark::State& state)
{
    const CPresets& presets = Presets();
    std::string xml = "<MODEL><PROPERTY id='pca'/>";
    // The max of 1 matches the preset values, which are drawn between 0 and 1.
    for (int p = 0; p < kParams; ++p)
        xml += "<PARAM id='p" + std::to_string(p) + "' max='1'/>";
    xml += "<ACTION type='PCAnalyze' id='go' property_id='pca' param_ids='" + presets.ids + "' param_paths='" +
           presets.paths + "' root_path='" + presets.folder + "'/></MODEL>";
    // The model's path lies beside the preset folder and not in it, so the model is not one of the
    // files under root_path.
    VelmorBench::CTextModel setup(presets.folder + ".model", xml);
    auto* action = setup.Find<DataModel::Objects::IConstAction>("go");
    if (!setup.built || action == nullptr)
    {
        state.SkipWithError("the model did not build");
        return;
    }
    for (auto _ : state)
        action->Execute();
    // A refused folder or an unread file is quick: only a full analysis counts.
    const auto& value = setup.Find<DataModel::ICaptureCustomProperty>("pca")->GetValue();
    // The cast relies on the ClassId asked for in the same expression. A null result is caught
    // below before the model is read.
    const auto* analysed =
        static_cast<const CPCADataPropertyValue*>(value.QueryInterface(CPCADataPropertyValue::ClassId));
    // Rows are files and columns are parameters. One preset left out would give 199 rows and fail
    // the benchmark, so a fast but partial run cannot pass as a result.
    if (analysed == nullptr || analysed->GetModel().GetRowCount() != kFiles ||
        analysed->GetModel().GetColumnCount() != kParams)
        state.SkipWithError("the analysis did not read every preset");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PCAnalyze_200Presets)->Unit(benchmark::kMillisecond);

void BM_Ref_TinyXmlLoad_200Presets(benchmark::State& state)
{
    const CPresets& presets = Presets();
    for (auto _ : state)
        for (int f = 0; f < kFiles; ++f)
        {
            // The document lives for one file only, so freeing its tree is timed along with
            // loading it.
            tinyxml2::XMLDocument document;
            benchmark::DoNotOptimize(
                document.LoadFile((presets.folder + "/preset" + std::to_string(f) + ".xml").c_str()));
        }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Ref_TinyXmlLoad_200Presets)->Unit(benchmark::kMillisecond);

void BM_Ref_EigenSolver_ProductSize(benchmark::State& state)
{
    const Eigen::MatrixXd x = Eigen::MatrixXd::Random(kFiles, kParams);
    // The product is a square matrix of kParams by kParams, so the solver's size does not depend
    // on the 200 files. It is computed before the loop to leave the decomposition alone in the
    // timing.
    const Eigen::MatrixXd scatter = x.transpose() * x;
    for (auto _ : state)
    {
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter, Eigen::ComputeEigenvectors);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
    }
}
BENCHMARK(BM_Ref_EigenSolver_ProductSize)->Unit(benchmark::kMillisecond);

CPCADataPropertyValue& Analysed()
{
    static CPCADataPropertyValue value;
    // The variable exists to run the lambda exactly once, as the initialization of a static; later
    // calls return the value already filled.
    static const bool filled = [] {
        std::mt19937 random(2);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // The width comes first because AddValues receives a bare pointer without a length, and
        // row is sized to the same kParams. Refresh follows when all 200 rows are in.
        value.GetModel().SetVariablesCount(kParams);
        std::vector<double> row(kParams);
        for (int f = 0; f < kFiles; ++f)
        {
            for (double& v : row)
                v = unit(random);
            value.GetModel().AddValues(row.data());
        }
        value.Refresh();
        return true;
    }();
    (void)filled;
    return value;
}

void BM_PCSynthesize_Call(benchmark::State& state)
{
    const CPCADataPropertyValue& value = Analysed();
    std::vector<double> cells(kParams, 0.0);
    double t = 0;
    for (auto _ : state)
    {
        // Moves the position at every call: t climbs in steps of 0.01 to about 0.9 and then drops
        // back to 0.05. The second coordinate is 1 - t, so the two add up to 1.
        t = t < 0.9 ? t + 0.01 : 0.05;
        benchmark::DoNotOptimize(value.GetMap().Synthesize(cells.data(), t, 1.0 - t));
    }
}
BENCHMARK(BM_PCSynthesize_Call);

void BM_Ref_BackProjection(benchmark::State& state)
{
    const Eigen::MatrixXd vectors = Eigen::MatrixXd::Random(kParams, kParams);
    Eigen::RowVectorXd row = Eigen::RowVectorXd::Random(kParams);
    for (auto _ : state)
    {
        // Eigen evaluates a matrix product into a temporary before assigning it, so row may stand
        // on both sides. Each result is the input of the next product, which keeps the work inside
        // the loop.
        row = row * vectors.transpose();
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_Ref_BackProjection);

// BM_PCAnalyze_200Presets is set against two partial costs in turn, loading and solving, to show
// how much of its time each could account for.
const bool pcaRatios = VelmorBench::AddRatio("PCAnalyze of 200 presets / tinyxml2 loading them alone",
                                             "BM_PCAnalyze_200Presets", "BM_Ref_TinyXmlLoad_200Presets") &&
                       VelmorBench::AddRatio("PCAnalyze of 200 presets / the eigen solver of their size alone",
                                             "BM_PCAnalyze_200Presets", "BM_Ref_EigenSolver_ProductSize") &&
                       VelmorBench::AddRatio("PCSynthesize per call / its back-projection product alone",
                                             "BM_PCSynthesize_Call", "BM_Ref_BackProjection");

} // namespace
