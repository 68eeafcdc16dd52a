// Collections: a count raised from 0 to 200 items of 10 parameters each (each item is a parser, a
// model factory and a build over the recorded content), beside the same 2,000 parameters read from
// one flat model file through both passes.
#include "Support/InlineScheduling.h"
#include "Support/RatioReporter.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Velmor;

namespace
{

using VelmorBench::CIdleTimer;
using VelmorBench::CInlineInvoker;

constexpr int kItems = 200;
constexpr int kPerItem = 10;

std::string Element(const std::string& id)
{
    return "<PARAM id='" + id + "' min='0' max='10' default='1' unit='dB' value_format='.2'/>\n";
}

// Both files are written on the first call, whichever one is asked for, because the two statics
// below are initialized together; later calls just return a stored path.
const std::string& WriteOnce(bool flat)
{
    static const auto write = [](bool isFlat) {
        std::string xml = "<MODEL>\n";
        if (isFlat)
        {
            // Spells out 200 * 10 = 2,000 elements, with ids from C[0].p0 to C[199].p9.
            for (int i = 0; i < kItems; ++i)
                for (int j = 0; j < kPerItem; ++j)
                    xml += Element("C[" + std::to_string(i) + "].p" + std::to_string(j));
        }
        else
        {
            xml += "<COLLECTION id='C'>\n";
            // Holds the ten elements of a single item, $item_id$.p0 to $item_id$.p9, with the
            // placeholder left in the text. The multiplication by 200 comes later, from SetCount.
            for (int j = 0; j < kPerItem; ++j)
                xml += Element("$item_id$.p" + std::to_string(j));
            xml += "</COLLECTION>\n";
        }
        xml += "</MODEL>\n";
        const std::string path =
            (std::filesystem::temp_directory_path() /
             ("velmor-bench-collection-" + std::to_string(::getpid()) + (isFlat ? "-flat" : "") + ".model"))
                .string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(path, std::ios::binary) << xml;
        return path;
    };
    static const std::string collection = write(false);
    static const std::string flatFile = write(true);
    return flat ? flatFile : collection;
}

// Member order matters: destruction runs in reverse, so the parser and the model go before the
// log, the invoker and the timer whose addresses they were given.
struct CSetup
{
    CIdleTimer timer;
    CInlineInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    // Runs PreParseModel and then ParseModel over the same file; the result is that of the second
    // pass alone. The factory is a local and is gone on return, while the model and the parser
    // live on in the struct.
    bool Load(const std::string& path)
    {
        AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
        factory.PreParseModel(path.c_str());
        return factory.ParseModel(path.c_str(), true);
    }
};

void BM_Collection_Raise200Items(benchmark::State& state)
{
    const std::string& path = WriteOnce(false);
    for (auto _ : state)
    {
        // Loading the model is preparation here, so it stays off the clock. A new setup per
        // iteration lets each raise start from an untouched collection.
        state.PauseTiming();
        auto setup = std::make_unique<CSetup>();
        if (!setup->Load(path))
            state.SkipWithError("the model did not build");
        Runtime::IDynamicObject* object = setup->model.GetObjects().GetObject("C");
        auto* collection = object != nullptr ? Runtime::QueryInterfaceAs<DataModel::ICollection>(*object) : nullptr;
        state.ResumeTiming();
        // The null test comes first, so SetCount is not called on a missing object or on one
        // without the collection interface.
        if (collection == nullptr || !collection->SetCount(kItems))
            state.SkipWithError("the count was not taken");
        state.PauseTiming();
        setup.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Collection_Raise200Items)->Unit(benchmark::kMillisecond);

void BM_Ref_Flat2000Params(benchmark::State& state)
{
    const std::string& path = WriteOnce(true);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto setup = std::make_unique<CSetup>();
        // Here the clock covers the whole of Load, file reading and both passes included; only the
        // construction and destruction of the setup are left out.
        state.ResumeTiming();
        if (!setup->Load(path))
            state.SkipWithError("the model did not build");
        state.PauseTiming();
        setup.reset();
        state.ResumeTiming();
    }
    // Counted as 200 items, not as 2,000 parameters, so that the items per second compare directly
    // with those of the collection benchmark.
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Ref_Flat2000Params)->Unit(benchmark::kMillisecond);

const bool collectionRatios = VelmorBench::AddRatio("count 0 to 200 items of 10 / the same 2,000 from one flat file",
                                                    "BM_Collection_Raise200Items", "BM_Ref_Flat2000Params");

} // namespace
