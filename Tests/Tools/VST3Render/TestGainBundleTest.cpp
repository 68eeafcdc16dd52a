/*
 * Loads the built test bundle from disk and drives it the way a VST3 host would, through exported
 * symbols, raw identifiers and interface pointers. The fixture opens the shared object before a
 * test and closes it afterwards. One test looks only at which names are exported; the other goes
 * through a whole life cycle, from module entry and factory to a processed block, the releases and
 * module exit. The order within that second test matters, since later steps use the objects and
 * state of earlier ones.
 */
#include <dlfcn.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPluginFactory3.h"

namespace
{

using namespace Velmor::Platform::VST3;

// Identifiers typed in as the bytes Linux hosts pass, not taken from our declarations.
const unsigned char kFUnknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
const unsigned char kFactory2[16] = {0x00, 0x07, 0xB6, 0x50, 0xF2, 0x4B, 0x4C, 0x0B,
                                     0xA4, 0x64, 0xED, 0xB9, 0xF0, 0x0B, 0x2A, 0xBB};
const unsigned char kFactory3[16] = {0x45, 0x55, 0xA2, 0xAB, 0xC1, 0x23, 0x4E, 0x57,
                                     0x9B, 0x12, 0x29, 0x10, 0x36, 0x87, 0x89, 0x31};
const unsigned char kComponent[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
const unsigned char kProcessor[16] = {0x42, 0x04, 0x3F, 0x99, 0xB7, 0xDA, 0x45, 0x3C,
                                      0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D};
const unsigned char kController[16] = {0xDC, 0xD7, 0xBB, 0xE3, 0x77, 0x42, 0x44, 0x8D,
                                       0xA8, 0x74, 0xAA, 0xCC, 0x97, 0x9C, 0x75, 0x9E};
const unsigned char kUnknownId[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const unsigned char kTestClass[16] = {0x6A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x40, 0x71,
                                      0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9};

// Taking the array by reference makes an identifier of any length other than 16 a compile error,
// which a plain pointer would let through.
const char* Id(const unsigned char (&bytes)[16])
{
    return reinterpret_cast<const char*>(bytes);
}

class TestGainBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_LOCAL keeps the plug-in's symbols from serving other libraries in the test process;
        // dlsym with this handle still finds the exported ones.
        mModule = dlopen(TEST_GAIN_BUNDLE "/Contents/x86_64-linux/TestGain.so", RTLD_LAZY | RTLD_LOCAL);
        ASSERT_NE(mModule, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp failed, and then there is no handle to
        // close.
        if (mModule != nullptr)
            dlclose(mModule);
    }
    void* mModule = nullptr;
};

TEST_F(TestGainBundle, ExportsOnlyTheEntryPoints)
{
    for (const char* name : {"ModuleEntry", "ModuleExit", "GetPluginFactory", "bundleEntry", "bundleExit"})
    {
        SCOPED_TRACE(name);
        EXPECT_NE(dlsym(mModule, name), nullptr);
    }
    // Internal names of the factory and the plug-in stay local.
    for (const char* name : {"_ZN6Velmor8Platform4VST314CPluginFactory7releaseEv", "DescribeVST3PluginClass",
                             "_ZN9VelmorExt10VST3Plugin23DescribeVST3PluginClassERNS0_16SVST3PluginClassE"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(dlsym(mModule, name), nullptr);
    }
}

TEST_F(TestGainBundle, LoadsAsAHostDoes)
{
    auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(mModule, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(mModule, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mModule, "GetPluginFactory"));
    // Fatal, because the calls below go straight through these pointers.
    ASSERT_TRUE(moduleEntry && moduleExit && getFactory);
    ASSERT_TRUE(moduleEntry(mModule));

    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(getFactory(), factory) << "a second call shares the factory";
    // Gives back the reference of the second getFactory call; the first one is held until the end
    // of the test.
    factory->release();

    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(Id(kFUnknown), &obj), kResultOk);
    // A successful queryInterface hands over a reference, so the ones asked for only to prove the
    // identifier works are released at once.
    static_cast<FUnknown*>(obj)->release();
    ASSERT_EQ(factory->queryInterface(Id(kFactory2), &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
    ASSERT_EQ(factory->queryInterface(Id(kFactory3), &obj), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(obj);

    PFactoryInfo factoryInfo{};
    ASSERT_EQ(factory3->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Velmor Tests");
    EXPECT_EQ(factoryInfo.flags, 16);
    ASSERT_EQ(factory3->countClasses(), 1);
    PClassInfo2 info{};
    ASSERT_EQ(factory3->getClassInfo2(0, &info), kResultOk);
    // The identifier is 16 raw bytes with no closing zero, so it is compared as memory and not as
    // a string.
    EXPECT_EQ(std::memcmp(info.cid, kTestClass, 16), 0);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Test Gain");
    EXPECT_STREQ(info.subCategories, "Fx|Distortion");
    EXPECT_STREQ(info.vendor, "Velmor Tests");
    EXPECT_STREQ(info.sdkVersion, "VST 3.6.13");
    PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(std::u16string(wide.name), u"Test Gain");
    factory3->release();

    // Calls through each interface's slots show a shifted vtable.
    ASSERT_EQ(factory->createInstance(Id(kTestClass), Id(kComponent), &obj), kResultOk);
    auto* component = static_cast<IComponent*>(obj);
    // A component is initialized before it is used, and terminated below before its last release.
    EXPECT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
    ASSERT_EQ(component->queryInterface(Id(kProcessor), &obj), kResultOk);
    auto* processor = static_cast<IAudioProcessor*>(obj);
    EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(processor->getLatencySamples(), 4u);
    EXPECT_EQ(processor->getTailSamples(), 6u);
    ASSERT_EQ(component->queryInterface(Id(kController), &obj), kResultOk);
    auto* controller = static_cast<IEditController*>(obj);
    EXPECT_EQ(controller->getParameterCount(), 2);
    // Normalized 1.0 is the upper end of the range, which for parameter 0 is 20.
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(0, 1.0), 20.0);
    // A value that is not null beforehand, so the check for null shows that the failed query
    // cleared the pointer itself.
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(component->queryInterface(Id(kUnknownId), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    // One block through the process records.
    ProcessSetup setup{kOffline, kSample32, 8, 48000.0};
    // VST3 fixes this order: set up the processing while inactive, then activate, then process.
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(component->setActive(1), kResultOk);
    // A single 1.0 followed by zeros. With a latency of 4 samples it comes out at index 4, still
    // inside this block of 8.
    float in[8] = {1.0f}, out[8] = {};
    float* inChannels[1] = {in};
    float* outChannels[1] = {out};
    AudioBusBuffers inBus, outBus;
    inBus.numChannels = outBus.numChannels = 1;
    inBus.channelBuffers32 = inChannels;
    outBus.channelBuffers32 = outChannels;
    ProcessData data;
    data.numSamples = 8;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    EXPECT_EQ(processor->process(data), kResultOk);
    EXPECT_FLOAT_EQ(out[4], 1.0f) << "the impulse after the latency, at unity gain";
    component->setActive(0);

    // One release for each interface pointer obtained from the instance: the controller and
    // processor from queryInterface, the component from createInstance.
    controller->release();
    processor->release();
    component->terminate();
    component->release();
    EXPECT_EQ(factory->createInstance(Id(kUnknownId), Id(kComponent), &obj), kNoInterface);
    factory->release();
    // One moduleEntry call was made, so the first exit balances it and the second has nothing left
    // to undo.
    EXPECT_TRUE(moduleExit());
    EXPECT_FALSE(moduleExit()) << "more exits than entries";
}

} // namespace
