// "ScanDirectory" over 10,000 files in 100 folders into a collection (items with four strings each),
// beside a bare sorted walk of the same tree.
#include "Support/InlineScheduling.h"
#include "Support/RatioReporter.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/System/Files/CSortedDirectoryWalker.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Velmor;

namespace
{

using VelmorBench::CIdleTimer;
using VelmorBench::CInlineInvoker;

/** 100 folders of 100 files, made once per process and removed at exit. */
struct CTree
{
    CTree() : root(VelmorBench::PackageDataFolder() + "/scan")
    {
        for (int folder = 0; folder < 100; ++folder)
        {
            const std::filesystem::path dir = std::filesystem::path(root) / ("folder" + std::to_string(folder));
            // The folder has to exist before the files are opened, since an ofstream does not
            // create directories.
            std::filesystem::create_directories(dir);
            // 100 folders of 100 files make the 10,000 that both benchmarks check for; a change to
            // either loop has to be carried into those checks.
            for (int file = 0; file < 100; ++file)
                std::ofstream(dir / ("preset" + std::to_string(file) + ".xml")) << "x";
        }
    }
    ~CTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
};

const CTree& Tree()
{
    static const CTree tree;
    return tree;
}

// Returns the number of files below the folder, counting those of subfolders through recursion;
// the folders themselves are not counted.
int Walk(const std::string& folder)
{
    int count = 0;
    System::CSortedDirectoryWalker walker(folder.c_str(), 1);
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const std::string name = walker.GetValue();
        if (!walker.IsFolder())
            ++count;
        else if (name != "." && name != "..")
            count += Walk(folder + "/" + name);
    }
    return count;
}

void BM_ScanDirectory_10000Files(benchmark::State& state)
{
    // The model's path is the tree's root with a suffix, which puts it next to the tree and not in
    // it. Otherwise it could show up as one file too many.
    VelmorBench::CTextModel setup(
        Tree().root + ".model",
        "<MODEL><COLLECTION id='F'><STRING id='$item_id$.name'/><STRING id='$item_id$.path'/>"
        "<STRING id='$item_id$.relative_path'/><STRING id='$item_id$.absolute_path'/></COLLECTION>"
        "<ACTION type='ScanDirectory' id='scan' recursive='true' files_collection_id='F' root_path='" +
            Tree().root + "'/></MODEL>");
    // Looked up once, before the loop, so that finding the objects by id is not part of the scan's
    // time.
    auto* action = setup.Find<DataModel::Objects::IConstAction>("scan");
    auto* files = setup.Find<DataModel::ICollection>("F");
    if (!setup.built || action == nullptr || files == nullptr)
    {
        state.SkipWithError("the model did not build");
        return;
    }
    for (auto _ : state)
    {
        action->Execute();
        // Also guards the timing: a scan that lists too few files would be quicker and make the
        // ratio look better than it is.
        if (files->GetCount() != 10000)
        {
            state.SkipWithError("the scan did not list every file");
            break;
        }
        // The next scan starts from an empty collection, as the first did.
        state.PauseTiming();
        (void)files->SetCount(0);
        // Emptying the collection of its 10,000 items happened while the clock was stopped, so
        // only filling it is measured.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScanDirectory_10000Files)->Unit(benchmark::kMillisecond);

void BM_Ref_SortedWalk_10000Files(benchmark::State& state)
{
    // The comparison uses the count, so the walk's result is needed and a wrong tree is noticed.
    for (auto _ : state)
        if (Walk(Tree().root) != 10000)
            state.SkipWithError("the walk did not see every file");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Ref_SortedWalk_10000Files)->Unit(benchmark::kMillisecond);

const bool scanRatios = VelmorBench::AddRatio("ScanDirectory into a collection / bare sorted walk",
                                              "BM_ScanDirectory_10000Files", "BM_Ref_SortedWalk_10000Files");

} // namespace
