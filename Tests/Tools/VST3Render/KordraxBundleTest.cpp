/*
 * Loads the built plug-in bundle the way a Linux host would and checks what it exposes: the
 * symbols it exports, its factory's class records, its interfaces, its parameter list and its bus
 * layouts. The symbol test reads the file through nm without loading it. The others build on two
 * fixtures, one that loads and enters the module and one that also creates and initialises an
 * instance. Teardown runs in the opposite order, because every release is a call into code that
 * dlclose may unmap.
 */
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPluginFactory3.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"

namespace
{

using namespace Velmor::Platform::VST3;
using Velmor::Testing::CTemporaryFolder;

// KORDRAX_BUNDLE must be a string literal, since the path is formed by joining adjacent literals
// at compile time.
#define KORDRAX_SO KORDRAX_BUNDLE "/Contents/x86_64-linux/Kordrax.so"

using Bytes = unsigned char[16];

// Identifiers typed in as the bytes Linux hosts pass, not taken from our declarations.
const Bytes kFUnknown = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
const Bytes kPluginBase = {0x22, 0x88, 0x8D, 0xDB, 0x15, 0x6E, 0x45, 0xAE,
                           0x83, 0x58, 0xB3, 0x48, 0x08, 0x19, 0x06, 0x25};
const Bytes kFactory = {0x7A, 0x4D, 0x81, 0x1C, 0x52, 0x11, 0x4A, 0x1F, 0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F};
const Bytes kFactory3 = {0x45, 0x55, 0xA2, 0xAB, 0xC1, 0x23, 0x4E, 0x57,
                         0x9B, 0x12, 0x29, 0x10, 0x36, 0x87, 0x89, 0x31};
const Bytes kComponent = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                          0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
const Bytes kProcessor = {0x42, 0x04, 0x3F, 0x99, 0xB7, 0xDA, 0x45, 0x3C,
                          0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D};
const Bytes kController = {0xDC, 0xD7, 0xBB, 0xE3, 0x77, 0x42, 0x44, 0x8D,
                           0xA8, 0x74, 0xAA, 0xCC, 0x97, 0x9C, 0x75, 0x9E};
const Bytes kMidiMapping = {0xDF, 0x0F, 0xF9, 0xF7, 0x49, 0xB7, 0x46, 0x69,
                            0xB6, 0x3A, 0xB7, 0x32, 0x7A, 0xDB, 0xF5, 0xE5};
const Bytes kUnitInfo = {0x3D, 0x4B, 0xD6, 0xB5, 0x91, 0x3A, 0x4F, 0xD2,
                         0xA8, 0x86, 0xE7, 0x68, 0xA5, 0xEB, 0x92, 0xC1};
const Bytes kConnectionPoint = {0x70, 0xA4, 0x15, 0x6F, 0x6E, 0x6E, 0x40, 0x26,
                                0x98, 0x91, 0x48, 0xBF, 0xAA, 0x60, 0xD8, 0xD1};
const Bytes kPlugView = {0x5B, 0xC3, 0x25, 0x07, 0xD0, 0x60, 0x49, 0xEA,
                         0xA6, 0x15, 0x1B, 0x52, 0x2B, 0x75, 0x5B, 0x29};
const Bytes kComponentHandler = {0x93, 0xA0, 0xBE, 0xA3, 0x0B, 0xD0, 0x45, 0xDB,
                                 0x8E, 0x89, 0x0B, 0x0C, 0xC1, 0xE4, 0x6A, 0xC6};
// Used both as a class the factory does not have and as an interface no object offers.
const Bytes kUnknownId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The product's class identifier: hosts keep it in their projects.
const Bytes kKordraxClass = {0x4B, 0x72, 0x64, 0x78, 0x3A, 0x91, 0x4E, 0x0C,
                             0xA7, 0x52, 0x1D, 0xE8, 0x6F, 0x30, 0xB4, 0x15};

const char* Id(const Bytes& bytes)
{
    // Only the pointer type changes: the 16 bytes are not copied and have no terminator. They must
    // not be read as a C string, as an identifier may contain zeros; kFUnknown even starts with
    // one.
    return reinterpret_cast<const char*>(bytes);
}

// The names the shared object's dynamic symbol table defines, as a host's loader sees them.
std::set<std::string> DefinedDynamicSymbols(const char* path)
{
    std::set<std::string> names;
    // popen hands the command to a shell, so the quotes keep a path with spaces in one piece; the
    // path itself must not contain a single quote.
    FILE* pipe = popen(("nm -D --defined-only '" + std::string(path) + "'").c_str(), "r");
    // An empty set is not a pass: the caller then finds no entry points, and its comparison with
    // the expected names fails.
    if (pipe == nullptr)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::istringstream fields(line);
        std::string address, type, name;
        // A line such as "0000000000001139 T ModuleEntry@@VST3_MODULE" splits into three fields,
        // and the third is kept with its version. Lines with fewer fields are skipped.
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    // popen succeeds even if the shell cannot find nm or nm cannot read the file; that shows only
    // in the exit status collected here.
    EXPECT_EQ(pclose(pipe), 0);
    return names;
}

// The module a host loads exports its entry points and, for the bundle's editor half to link, the
// framework's C++ names under the bundle's own version: no C name of what it embeds (FFTW), and
// no name a host or another plug-in could bind to by accident.
TEST(KordraxBundle, ExportsTheEntryPointsAndForItsEditorHalfOnlyItsOwnVersion)
{
    std::set<std::string> entryPoints;
    for (const std::string& name : DefinedDynamicSymbols(KORDRAX_SO))
    {
        // nm puts "@@" before a symbol's default version, so a name with no version, or with a
        // single "@", stops the test here.
        const std::size_t at = name.find("@@");
        ASSERT_NE(at, std::string::npos) << name << " has no version";
        // For "ModuleEntry@@VST3_MODULE", at is 11: the symbol is the first 11 characters and the
        // version starts at 13, past both signs.
        const std::string symbol = name.substr(0, at), version = name.substr(at + 2);
        // Entry points are gathered for the exact comparison below. Anything else must carry the
        // KORDRAX_HALVES version and start with "_Z", the prefix of mangled C++ names, so a plain
        // C name fails even under that version. ADD_FAILURE lets the loop go on and report every
        // offender.
        if (version == "VST3_MODULE")
            entryPoints.insert(symbol);
        else if (version != "KORDRAX_HALVES" || symbol.rfind("_Z", 0) != 0)
            ADD_FAILURE() << name << " is exported";
    }
    const std::set<std::string> expected = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "bundleEntry",
                                            "bundleExit"};
    // Comparing whole sets catches a missing entry point as well as an extra one.
    EXPECT_EQ(entryPoints, expected);
}

// Loads the module and obtains its factory afresh for each test. GoogleTest calls TearDown even
// when an assertion has cut SetUp short, so the members record how far it got and TearDown undoes
// only that much.
class KordraxModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before dlopen, so that code run while the module loads or enters already sees the
        // test's folder.
        Velmor::Testing::UseHomeFolder(mHome.Path()); // the plug-in's user folders stay in the test's folder
        // RTLD_NOW resolves the module's function references at once, so a missing symbol fails
        // here with a dlerror text and not at some later call. RTLD_LOCAL keeps its names from
        // satisfying libraries loaded afterwards.
        mModule = dlopen(KORDRAX_SO, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mModule, nullptr) << dlerror();
        auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(mModule, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mModule, "GetPluginFactory"));
        ASSERT_TRUE(moduleEntry && getFactory);
        ASSERT_TRUE(moduleEntry(mModule));
        // Set only once ModuleEntry has returned true, so that ModuleExit is never called without
        // a successful entry.
        mEntered = true;
        mFactory = getFactory();
        ASSERT_NE(mFactory, nullptr);
    }
    void TearDown() override
    {
        // The factory goes first, while the module is still entered and mapped; ModuleExit and
        // then dlclose follow.
        if (mFactory != nullptr)
            mFactory->release();
        if (mEntered)
        {
            EXPECT_TRUE(reinterpret_cast<bool (*)()>(dlsym(mModule, "ModuleExit"))());
        }
        if (mModule != nullptr)
            dlclose(mModule);
    }

    // Destroyed with the fixture object, so it outlasts TearDown and the module's exit code.
    CTemporaryFolder mHome;
    void* mModule = nullptr;
    bool mEntered = false;
    // Holds the reference returned by GetPluginFactory, which TearDown gives back.
    IPluginFactory* mFactory = nullptr;
};

TEST_F(KordraxModule, FactoryDescribesTheProductClass)
{
    void* obj = nullptr;
    ASSERT_EQ(mFactory->queryInterface(Id(kFactory3), &obj), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(obj);
    PFactoryInfo factoryInfo{};
    ASSERT_EQ(factory3->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Tarnwick Audio");
    // With exactly one class, index 0 is the only valid one, and index 1 further down is the first
    // that must be refused.
    ASSERT_EQ(factory3->countClasses(), 1);

    PClassInfo basic{};
    ASSERT_EQ(factory3->getClassInfo(0, &basic), kResultOk);
    EXPECT_EQ(std::memcmp(basic.cid, kKordraxClass, 16), 0);
    EXPECT_STREQ(basic.category, "Audio Module Class");
    EXPECT_STREQ(basic.name, "Tarnwick's Kordrax (Mono)");
    PClassInfo2 info{};
    // The same class is read through each generation of info record, and the fields they share
    // must agree whichever one a host asks for.
    ASSERT_EQ(factory3->getClassInfo2(0, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, kKordraxClass, 16), 0);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Tarnwick's Kordrax (Mono)");
    EXPECT_STREQ(info.subCategories, "Fx|Distortion");
    EXPECT_STREQ(info.vendor, "Tarnwick Audio");
    EXPECT_STREQ(info.sdkVersion, "VST 3.6.13");
    PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    // The name is UTF-16, which EXPECT_STREQ cannot compare, so it is wrapped in a string to
    // compare by value.
    EXPECT_EQ(std::u16string(wide.name), u"Tarnwick's Kordrax (Mono)");
    EXPECT_STREQ(wide.subCategories, "Fx|Distortion");
    EXPECT_EQ(factory3->getClassInfo2(1, &info), kInvalidArgument);
    factory3->release();

    // Starts as a non-null dummy, so the null check shows that the refused call cleared the
    // pointer itself.
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(mFactory->createInstance(Id(kUnknownId), Id(kComponent), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

// Adds one initialised component to the loaded module, with its controller and processor obtained
// by queryInterface as a host would.
class KordraxInstance : public KordraxModule
{
protected:
    void SetUp() override
    {
        KordraxModule::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function; without this check
        // the code would go on to use a null factory.
        ASSERT_FALSE(HasFatalFailure());
        void* obj = nullptr;
        ASSERT_EQ(mFactory->createInstance(Id(kKordraxClass), Id(kComponent), &obj), kResultOk);
        mComponent = static_cast<IComponent*>(obj);
        ASSERT_EQ(mComponent->initialize(nullptr), kResultOk);
        ASSERT_EQ(mComponent->queryInterface(Id(kController), &obj), kResultOk);
        mController = static_cast<IEditController*>(obj);
        ASSERT_EQ(mComponent->queryInterface(Id(kProcessor), &obj), kResultOk);
        mProcessor = static_cast<IAudioProcessor*>(obj);
    }
    void TearDown() override
    {
        // The interface references are dropped before the component is terminated and released,
        // and the base TearDown comes last because it unloads the code these calls run.
        if (mProcessor != nullptr)
            mProcessor->release();
        if (mController != nullptr)
            mController->release();
        if (mComponent != nullptr)
        {
            mComponent->terminate();
            mComponent->release();
        }
        KordraxModule::TearDown();
    }

    // Each of these pointers holds a reference of its own, released separately in TearDown.
    IComponent* mComponent = nullptr;
    IEditController* mController = nullptr;
    IAudioProcessor* mProcessor = nullptr;
};

TEST_F(KordraxInstance, AnswersItsInterfacesAndNoOthers)
{
    const struct
    {
        const char* name;
        FUnknown* object;
        // A reference keeps the array type that Id requires; it binds to the constants above,
        // which outlive the table.
        const Bytes& id;
        tresult result;
    } cases[] = {
        {"component FUnknown", mComponent, kFUnknown, kResultOk},
        // Not in the component's own list, but IComponent derives from it and hosts may ask for it.
        {"component IPluginBase", mComponent, kPluginBase, kResultOk},
        {"component IComponent", mComponent, kComponent, kResultOk},
        {"component IAudioProcessor", mComponent, kProcessor, kResultOk},
        {"component IEditController", mComponent, kController, kResultOk},
        {"component IConnectionPoint", mComponent, kConnectionPoint, kNoInterface},
        {"component IPlugView", mComponent, kPlugView, kNoInterface},
        {"component IComponentHandler", mComponent, kComponentHandler, kNoInterface},
        {"component IPluginFactory", mComponent, kFactory, kNoInterface},
        {"component unknown", mComponent, kUnknownId, kNoInterface},
        {"controller FUnknown", mController, kFUnknown, kResultOk},
        {"controller IEditController", mController, kController, kResultOk},
        {"controller IMidiMapping", mController, kMidiMapping, kResultOk},
        {"controller IUnitInfo", mController, kUnitInfo, kResultOk},
        {"controller IComponent", mController, kComponent, kNoInterface},
        {"controller IAudioProcessor", mController, kProcessor, kNoInterface},
        {"controller IConnectionPoint", mController, kConnectionPoint, kNoInterface},
        {"controller unknown", mController, kUnknownId, kNoInterface},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The dummy value makes a refusal that leaves the pointer untouched fail the null check
        // below.
        void* obj = reinterpret_cast<void*>(1);
        ASSERT_EQ(c.object->queryInterface(Id(c.id), &obj), c.result);
        // A successful query adds a reference, which must be given back or the object would
        // outlive the test.
        if (c.result == kResultOk)
        {
            ASSERT_NE(obj, nullptr);
            static_cast<FUnknown*>(obj)->release();
        }
        else
            EXPECT_EQ(obj, nullptr);
    }
    // The controller reached through the component is the one object, not a copy.
    void* obj = nullptr;
    // This query takes a second reference to the controller; releasing it below leaves the
    // fixture's own in place.
    ASSERT_EQ(mComponent->queryInterface(Id(kController), &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<void*>(mController));
    static_cast<FUnknown*>(obj)->release();
}

TEST_F(KordraxInstance, PublishesItsParametersWithBypassFirst)
{
    // The chain's inputs and outputs, then the program and MIDI-mapping parameters.
    const int32 count = mController->getParameterCount();
    ParameterInfo info{};
    ASSERT_EQ(mController->getParameterInfo(0, info), kResultOk);
    EXPECT_EQ(std::u16string(info.title), u"Bypass");
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.defaultNormalizedValue, 0.0);
    // Compared for equality, so an additional flag fails as well as a missing one.
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);

    int32 inputs = 0, outputs = 0, programs = 0, controllers = 0;
    for (int32 index = 0; index < count; ++index)
    {
        ASSERT_EQ(mController->getParameterInfo(index, info), kResultOk) << index;
        // Identifiers must equal positions, so inserting a parameter anywhere but at the end would
        // renumber those after it.
        ASSERT_EQ(info.id, static_cast<ParamID>(index));
        const std::u16string title(info.title);
        if (title == u"MIDI Controller")
            ++controllers;
        else if ((info.flags & ParameterInfo::kIsProgramChange) != 0)
            ++programs;
        else if ((info.flags & ParameterInfo::kIsReadOnly) != 0)
        {
            EXPECT_EQ(title.rfind(u"OUT:", 0), 0u) << index;
            ++outputs;
        }
        else
        {
            // Inputs must form an unbroken run at the front: with an output at index 40, an input
            // at 41 would find a sum of 1 and fail. The order among the other kinds is not
            // checked.
            EXPECT_EQ(outputs + programs + controllers, 0) << "input " << index << " after the inputs";
            ++inputs;
        }
    }
    // Bypass is among these, as its flags mark it neither as read-only nor as a program change.
    EXPECT_EQ(inputs, 93);
    EXPECT_EQ(programs, 1 + 16);
    EXPECT_EQ(controllers, 2080);
    // 2097 is the 17 program and 2080 controller parameters together. The number of outputs is not
    // fixed here.
    EXPECT_EQ(count, inputs + outputs + 2097);
    // Valid indices end at count - 1, so count is the first one past the end.
    EXPECT_EQ(mController->getParameterInfo(count, info), kResultFalse);
}

TEST_F(KordraxInstance, RefusesAStereoArrangementAndKeepsMono)
{
    // Each set bit stands for one speaker: 0x80000 has a single bit, 0x3 has two.
    constexpr SpeakerArrangement kMonoBits = 0x80000, kStereoBits = 0x3;
    SpeakerArrangement stereo[1] = {kStereoBits};
    SpeakerArrangement stereoOut[1] = {kStereoBits};
    // Any result other than kResultOk counts as a refusal.
    EXPECT_NE(mProcessor->setBusArrangements(stereo, 1, stereoOut, 1), kResultOk);
    // After the refusal both directions must still report mono, in the arrangement and in the
    // bus's channel count alike.
    for (BusDirection direction : {kInput, kOutput})
    {
        SCOPED_TRACE(direction);
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(mProcessor->getBusArrangement(direction, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, kMonoBits);
        BusInfo bus{};
        ASSERT_EQ(mComponent->getBusInfo(kAudio, direction, 0, bus), kResultOk);
        EXPECT_EQ(bus.channelCount, 1);
    }
    SpeakerArrangement mono[1] = {kMonoBits};
    SpeakerArrangement monoOut[1] = {kMonoBits};
    // Asking for mono must still succeed after the refused request.
    EXPECT_EQ(mProcessor->setBusArrangements(mono, 1, monoOut, 1), kResultOk);
}

} // namespace
