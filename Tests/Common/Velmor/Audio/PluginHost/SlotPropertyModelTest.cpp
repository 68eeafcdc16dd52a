// A plug-in slot declared in a model file: its property loads plug-ins through the file loaders
// its declaration names, and the model's saved state brings them back with their settings.
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/ImpulseCapture.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include "Support/CMemoryDataStream.h"
#include "Support/CTemporaryFolder.h"
#include "Support/SchedulingFakes.h"

#include "Platform/Convolver/TwoStageFFTConvolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace Velmor::Audio::PluginHost
{
namespace
{

// The slot is the only object declared, so a state captured from this model is expected to hold
// exactly one property.
constexpr const char* kSlotModel =
    "<MODEL><PROPERTY id='slot' name='Slot' persistent='true' load_file_types='*.so;*.vst3'"
    " so_file_loader='{E7787AC0-ACF0-4D05-835B-2B2873E09513}'"
    " vst3_file_loader='{5B0B1FE2-600B-465C-8475-406D0F298701}'/></MODEL>";

/** One model loaded from the slot's model file. */
struct SSlotModel
{
    explicit SSlotModel(const std::string& path)
    {
        factory.PreParseModel(path.c_str());
        // A constructor cannot return the outcome, so it is kept in a flag that tests check before
        // they use the slot.
        loaded = factory.ParseModel(path.c_str(), true);
    }
    DataModel::ICaptureCustomProperty* Slot()
    {
        return AppEngine::FindAppObject<DataModel::ICaptureCustomProperty>(model.GetObjects(), "slot", false);
    }
    /** The plug-in the slot holds, or null. */
    Plugin::IAudioPlugin* Plugin()
    {
        // The query is how the slot's general value is recognised as a plug-in value; if it
        // answers null, the slot counts as empty.
        const auto* value = static_cast<const CAudioPluginPropertyValue*>(
            Slot()->GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
        return value != nullptr ? value->GetPlugin() : nullptr;
    }
    /** Loads a file into the slot through the loader its declaration names for the extension. */
    bool LoadFile(const std::string& path, const char* loaderName)
    {
        const Runtime::IClonableNamedObjectsFactory* metadata = Slot()->GetInfo().GetMetadata();
        if (metadata == nullptr)
            return false;
        // The loader is created on request and owned here; the name passed in is the attribute
        // name from the declaration, such as "vst3_file_loader".
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValueLoader> loader(
            static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(metadata->GetObject(
                loaderName, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId, nullptr)));
        if (loader == nullptr)
            return false;
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader->LoadValue(path.c_str(), nullptr));
        if (value == nullptr)
            return false;
        // The slot gets the value by reference and the local one is deleted on return. The slot is
        // then asked again, because a value may exist without holding a plug-in, and that counts
        // as a failed load.
        Slot()->SetValue(*value);
        return Plugin() != nullptr;
    }

    ::Velmor::Testing::CManualTimerProvider timer;
    ::Velmor::Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    // The model, parser and factory take pointers to the members above them, so this order of
    // declaration builds what they need first and destroys it last.
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    AppEngine::CSkinModelFactory factory{&log, &parser, &model, nullptr};
    bool loaded = false;
};

// Each plug-in makes a full round trip: it is loaded into one model, one parameter is changed, the
// state is written to a stream, and a second model is restored from that stream and compared with
// the first.
TEST(SlotPropertyInAModel, LoadsSavesAndRestoresHostedPlugins)
{
    ::Velmor::Testing::CTemporaryFolder folder;
    const std::string modelPath = folder / "slot.model";
    std::ofstream(modelPath) << kSlotModel;
    const std::string bundleFolder = std::filesystem::path(KORDRAX_BUNDLE).parent_path().string();
    // Makes the folder that contains the bundle the only VST3 folder during the test.
    SetPluginFolders(EPluginFormat::VST3, {bundleFolder});

    struct Row
    {
        const char* path;
        const char* loader;
    };
    // The first two rows need those plug-ins installed at exactly these paths. A row that fails to
    // load ends the whole test, and the trace names its path.
    for (const Row& row : {Row{"/usr/lib/vst/MaFreeverb-vst.so", "so_file_loader"},
                           Row{"/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "so_file_loader"},
                           Row{KORDRAX_BUNDLE, "vst3_file_loader"}})
    {
        SCOPED_TRACE(row.path);
        SSlotModel source(modelPath);
        ASSERT_TRUE(source.loaded);
        ASSERT_TRUE(source.LoadFile(row.path, row.loader));
        DataModel::ICaptureParam& param = source.Plugin()->GetProcessor().GetParams().GetItem(0);
        const DataModel::Objects::IConstParamInfo& info = param.GetInfo();
        // Plug-ins have different value ranges, so the value is picked as a position, 0.3 of the
        // way along, and mapped to the parameter's own range.
        param.SetValue(info.GetPositionMapper()->PositionToValue(0.3));
        // Read back instead of reusing the mapped number, because a parameter may store something
        // slightly different from what it was given.
        const double chosen = param.GetValue();

        AppEngine::CModelState state;
        state.CaptureFromModel(source.model.GetObjects(), nullptr, false);
        ASSERT_EQ(state.properties.size(), 1u);
        ::Velmor::Testing::CMemoryDataStream saved;
        ASSERT_TRUE(state.SerializeTo(saved));

        // A second model with its own factory and log, so what it holds after the restore comes
        // from the saved stream and not from the source.
        SSlotModel target(modelPath);
        ASSERT_TRUE(target.loaded);
        // The slot must be empty at this point, or the check after the restore would prove
        // nothing.
        EXPECT_EQ(target.Plugin(), nullptr);
        AppEngine::CModelState read;
        ASSERT_TRUE(read.DeSerializeFrom(saved));
        read.RestoreToModel(target.model.GetObjects());
        ASSERT_NE(target.Plugin(), nullptr);
        EXPECT_STREQ(target.Plugin()->GetProductInfo().GetName(), source.Plugin()->GetProductInfo().GetName());
        // Compared as floats, which allows a difference of four units in the last place, so digits
        // that only a double holds do not matter.
        EXPECT_FLOAT_EQ(static_cast<float>(target.Plugin()->GetProcessor().GetParams().GetItem(0).GetValue()),
                        static_cast<float>(chosen));
    }
    // The folder list is set through a free function and not through the model, so it is emptied
    // here and not left to the model's destruction.
    SetPluginFolders(EPluginFormat::VST3, {});
}

// The restored slot's response, captured and saved, is a file the convolver takes, and playing
// an impulse through it gives the response back.
TEST(SlotPropertyInAModel, CapturesAResponseTheConvolverPlays)
{
    ::Velmor::Testing::CTemporaryFolder folder;
    const std::string modelPath = folder / "slot.model";
    std::ofstream(modelPath) << kSlotModel;
    SSlotModel model(modelPath);
    ASSERT_TRUE(model.LoadFile("/usr/lib/vst/MaFreeverb-vst.so", "so_file_loader"));
    constexpr int kBlock = 256;
    DSP::CProcessSetup setup;
    setup.maxBlockSize = kBlock;
    // No host gives this model a rate, so the processor is set up by hand, with the same block
    // size and rate that the capture is told to use.
    model.Plugin()->GetProcessor().Setup(setup, 48000.0);
    std::unique_ptr<Audio::CAudioData> capture = CaptureImpulseResponse(model.Plugin()->GetProcessor(), kBlock, 48000.0);
    ASSERT_NE(capture, nullptr);
    const std::string file = SaveImpulseCapture(*capture, folder.Path());
    ASSERT_FALSE(file.empty());
    std::unique_ptr<Audio::CAudioData> loaded(Audio::CAudioData::LoadFromFile(file.c_str(), nullptr, 0.0));
    ASSERT_NE(loaded, nullptr);
    const int length = static_cast<int>(loaded->GetSamplesCount());
    // A response of only a few samples would make the comparison below nearly meaningless.
    ASSERT_GT(length, 1000);

    Platform::Convolver::TwoStageFFTConvolver convolver;
    // The two block sizes are 256 and 8 * 256 = 2048 samples.
    ASSERT_TRUE(convolver.Init(kBlock, 8 * kBlock, loaded->GetChannel(0).GetData(), length, 1));
    // Input and output are as long as the response, so a single call plays all of it.
    std::vector<float> impulse(static_cast<std::size_t>(length), 0.0f), played(static_cast<std::size_t>(length));
    // Convolving a single sample of 1 with a response yields the response itself, so the output
    // can be compared sample by sample.
    impulse[0] = 1.0f;
    convolver.Process(impulse.data(), played.data(), length);
    // The reference is the capture from before saving, so errors from writing and reading the file
    // count as well. The loop runs over the loaded length, which the capture must therefore at
    // least match.
    const float* response = capture->GetChannel(0).GetData();
    float worst = 0.0f;
    for (int i = 0; i < length; ++i)
        worst = std::max(worst, std::abs(played[static_cast<std::size_t>(i)] - response[i]));
    // The largest single deviation decides, not an average; the margin leaves room for rounding in
    // the transforms.
    EXPECT_LT(worst, 1e-4f);
}

} // namespace
} // namespace Velmor::Audio::PluginHost
