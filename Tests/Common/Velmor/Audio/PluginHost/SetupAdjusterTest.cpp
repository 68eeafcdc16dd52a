// A slot value takes the setup its model's adjuster decides instead of the host's.
#include "Common/Velmor/Audio/PluginHost/SlotControllerSupport.h"

#include "Velmor/Audio/DSP/Setup/IAudioInitConfig.h"
#include "Velmor/Audio/Plugin/Model/IMetadataConnect.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Velmor::Audio::PluginHost
{
namespace
{

using namespace SlotTest;

/** Halves the rate and the block size the host asks for. */
class CHalvingAdjuster final : public DSP::IAudioInitConfig
{
public:
    DSP::CAudioInitSetup AdjustSetup(const DSP::IProcessInfo&, const DSP::CAudioInitSetup& requested) override
    {
        // Starting from a copy leaves the fields that are not halved as the host asked for them;
        // 48000 and 512 come back as 24000 and 256.
        DSP::CAudioInitSetup setup = requested;
        setup.sampleRate /= 2;
        setup.maxBlockSize /= 2;
        return setup;
    }
};

/** Metadata that offers the adjuster, or nothing. */
class CMetadata final : public Runtime::INamedObjectsFactory
{
public:
    explicit CMetadata(bool offers) : mOffers(offers) {}
    void* GetObject(const char* name, const char* interfaceId, void*) const override
    {
        // The result is an untyped pointer that the caller casts to the interface it named, so
        // name and interface id must both match before anything is handed out.
        if (!mOffers || std::strcmp(name, "AudioInitConfig") != 0 ||
            std::strcmp(interfaceId, "{A0BE585B-1E48-4115-926B-735420DD2024}") != 0)
            return nullptr;
        // The cast comes before the conversion to void*, so the pointer the caller casts back is
        // that of the interface. Each call makes a new adjuster and keeps no reference to it.
        return static_cast<DSP::IAudioInitConfig*>(new CHalvingAdjuster);
    }
    bool HasObject(const char* name, const char*) const override { return mOffers && std::strcmp(name, "AudioInitConfig") == 0; }
    Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }

private:
    bool mOffers;
};

TEST(SlotSetupAdjusterTest, TheModelsAdjusterDecidesTheSetupOfThePlugIn)
{
    struct
    {
        const char* name;
        bool offers;
        bool disconnect;
        double rate;
        int block;
    } const cases[] = {
        {"no adjuster: the host's setup", false, false, 48000, 512},
        {"an adjuster: its answer", true, false, 24000, 256},
        {"disconnected: the host's setup again", true, true, 48000, 512},
    };
    for (const auto& c : cases)
    {
        auto plugin = std::make_shared<CFakePlugin>(1, true);
        // The value starts without a plug-in, so the fake sees no setup until Place.
        CFakeSlotValue value(nullptr);
        auto* metadata = static_cast<Plugin::IMetadataConnect*>(value.QueryInterface(Plugin::IMetadataConnect::InterfaceId));
        ASSERT_NE(metadata, nullptr) << c.name;
        CMetadata offered(c.offers);
        metadata->Connect(&offered);
        // Disconnecting before Init means the setup is worked out with no adjuster connected,
        // although one was offered a moment earlier.
        if (c.disconnect)
            metadata->Disconnect();
        // The request has to come before Place, which applies a setup only when the requested rate
        // is above zero.
        value.Init({48000, 512, 2, 2, 1, 1});
        value.Place(plugin);
        // Guards the back() calls below, which need at least one recorded setup.
        ASSERT_FALSE(plugin->processor.setups.empty()) << c.name;
        // Exact comparison works here because 48000 and its half are whole numbers that a double
        // holds exactly.
        EXPECT_EQ(plugin->processor.rates.back(), c.rate) << c.name;
        EXPECT_EQ(plugin->processor.setups.back().maxBlockSize, c.block) << c.name;
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value.Clone());
        const auto& copied = static_cast<const CAudioPluginPropertyValue&>(
            *static_cast<const CAudioPluginPropertyValue*>(copy->QueryInterface(CAudioPluginPropertyValue::InterfaceId)));
        // The test never connects metadata to the clone or calls Init on it, so this rate can only
        // have come from the value it was cloned from.
        EXPECT_EQ(copied.GetAppliedSetup().sampleRate, c.rate) << c.name << ": copies share it";
    }
}

} // namespace
} // namespace Velmor::Audio::PluginHost
