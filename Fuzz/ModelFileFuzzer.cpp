// Model files: the input is the text of one model file, built into a skin model through both passes
// on a hand-driven timer and a queued invoker, ticked a few times, its state captured and written.
// The written state is read back and must write the same; it is restored into two further models
// built from the same text, which must then capture the same state (restoring is deterministic),
// unless timer-driven objects make the result depend on the clock.
// Bytes after the first NUL are steps applied to the first model before its state is captured:
// collection counts (negative ones too), parameter writes that fire value events and so triggers,
// timer ticks, posted runs and pauses of the model.
// Finally the models are disconnected and cleared, so the sanitizers watch the links' teardown.
#include "Support/CByteReader.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Support/HandScheduling.h"
#include "Support/MemDataComparison.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/AppEngine/CustomActions/ModelActionRegistry.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Velmor;

namespace
{

AppEngine::CSkinParser::CLimits ModelFileLimits()
{
    AppEngine::CSkinParser::CLimits limits;
    limits.maxElements = 5000;
    limits.maxValueBytes = 4 << 20;
    limits.maxValueLength = 64 << 10;
    limits.maxIncludeDepth = 4;
    limits.maxElementDepth = 40;
    return limits;
}

/** One model built from the file as the plug-in builds its own: pre-parse, then every object. */
struct CBuiltModel
{
    explicit CBuiltModel(const char* path)
    {
        parser.SetLimits(ModelFileLimits());
        AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
        factory.PreParseModel(path);
        built = factory.ParseModel(path, true);
    }
    ~CBuiltModel()
    {
        model.DisconnectAll();
        model.Clear();
        invoker.Drop();
    }
    void Tick()
    {
        for (int i = 0; i < 3; ++i)
        {
            timer.TickAll();
            invoker.RunAll();
        }
    }
    bool Capture(Serialization::CMemDataObject& stored)
    {
        AppEngine::CModelState state;
        model.CaptureState(state, nullptr, false);
        return state.SerializeTo(stored);
    }

    Velmor::Testing::CHandTimer timer;
    Velmor::Testing::CHandQueue invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    bool built = false;
};


/** Objects of one interface in the model's registry, in its order. */
template <class T>
std::vector<T*> ObjectsOf(AppEngine::CSkinModel& model)
{
    std::vector<T*> found;
    std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(
        model.GetObjects().CreateIterator());
    if (values == nullptr)
        return found;
    for (values->First(); !values->IsDone(); values->Next())
        if (T* object = values->GetValue() != nullptr ? Runtime::QueryInterfaceAs<T>(*values->GetValue()) : nullptr)
            found.push_back(object);
    return found;
}

void ApplySteps(CBuiltModel& target, Fuzz::CByteReader& steps)
{
    for (int budget = 64; budget > 0 && !steps.IsEmpty(); --budget)
    {
        const std::uint8_t step = steps.Byte();
        const std::uint8_t pick = steps.Byte();
        const std::uint8_t amount = steps.Byte();
        switch (step % 5)
        {
        case 0:
        {
            const auto collections = ObjectsOf<DataModel::ICollection>(target.model);
            if (!collections.empty())
                collections[pick % collections.size()]->SetCount(static_cast<std::int8_t>(amount) % 6);
            break;
        }
        case 1:
        {
            const auto params = ObjectsOf<DataModel::ICaptureParam>(target.model);
            if (!params.empty())
                params[pick % params.size()]->SetValue(amount / 25.5);
            break;
        }
        case 2: target.timer.TickAll(); break;
        case 3: target.invoker.RunAll(); break;
        default: target.model.SetEnabled(!target.model.IsEnabled()); break;
        }
    }
    target.model.SetEnabled(true);
}

/** Folder scans would walk whatever the input names: they do nothing here. */
class CNoScanFactory final : public AppEngine::ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) const override { return nullptr; }
};

AppEngine::ICustomActionFactory* MakeNoScanFactory()
{
    return new CNoScanFactory();
}

bool Restore(CBuiltModel& target, const Serialization::CMemDataObject& stored)
{
    AppEngine::CModelState state;
    if (!state.DeSerializeFrom(stored))
        return false;
    target.model.RestoreState(state);
    target.Tick();
    return true;
}

} // namespace

VELMOR_FUZZ_TARGET(ModelFile)
{
    AppEngine::RegisterModelActionType("ScanDirectory", &MakeNoScanFactory);
    std::size_t textSize = 0;
    while (textSize < size && data[textSize] != 0)
        ++textSize;
    Fuzz::CByteReader steps(data + textSize, size - textSize);
    (void)steps.Byte(); // the separator
    Fuzz::CTemporaryFile file("model.model");
    if (!file.Write(data, textSize))
        return 0;
    CBuiltModel first(file.GetPath());
    first.Tick();
    ApplySteps(first, steps);
    first.Tick();
    Serialization::CMemDataObject stored;
    if (!first.Capture(stored))
        Fuzz::Fail("ModelFile", "a captured state does not write");

    AppEngine::CModelState readBack;
    if (!readBack.DeSerializeFrom(stored))
        Fuzz::Fail("ModelFile", "a written state does not read back");
    Serialization::CMemDataObject again;
    if (!readBack.SerializeTo(again))
        Fuzz::Fail("ModelFile", "a state read back does not write");
    Fuzz::ExpectSameData("ModelFile", stored, again, "state read back:");

    CBuiltModel second(file.GetPath());
    CBuiltModel third(file.GetPath());
    if (!Restore(second, stored) || !Restore(third, stored))
        Fuzz::Fail("ModelFile", "a written state does not restore");
    Serialization::CMemDataObject fromSecond;
    Serialization::CMemDataObject fromThird;
    if (!second.Capture(fromSecond) || !third.Capture(fromThird))
        Fuzz::Fail("ModelFile", "a restored state does not write");
    // Objects on a timer (animated links, animators) glide by the real clock, so two restores agree
    // only without them.
    if (!second.timer.HasTimers() && !third.timer.HasTimers())
        Fuzz::ExpectSameData("ModelFile", fromSecond, fromThird, "restored twice:");
    return 0;
}
