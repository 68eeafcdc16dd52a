// vst3-render: loads a VST3 bundle as a Linux host does and renders a WAV file through its plug-in
// into a mono 32-bit float WAV file, latency compensated, with the plug-in's tail played out, and
// says what it rendered.
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "EditorCapture.h"
#include "Platform/AudioFile/AudioFileReading.h"
#include "Platform/AudioFile/CFloatWavWriter.h"
#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IConnectionPoint.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPluginFactory3.h"
#include "Platform/VST3/SpeakerArrangements.h"
#include "Platform/VST3Hosting/BlockObjects.h"
#include "Platform/VST3Hosting/HostObjects.h"

namespace
{

using namespace Velmor::Platform::VST3;
using namespace Velmor::Platform::VST3Hosting;
namespace AudioFile = Velmor::Platform::AudioFile;

// Goes to stdout for --help and to stderr after a bad command line. The block size limits and
// default are repeated here as text, so they have to change together with ParseOptions and
// SOptions.
constexpr const char* kUsage =
    "usage: vst3-render --plugin BUNDLE.vst3 [options] IN.wav OUT.wav\n"
    "       vst3-render --plugin BUNDLE.vst3 --list-params\n"
    "       vst3-render --plugin BUNDLE.vst3 [--param ...] [--load-state FILE] --editor-png FILE\n"
    "options:\n"
    "  --param \"Title=value\"   set a parameter to a plain value from the first block (repeatable)\n"
    "  --param-text \"Title=text\"  the same with the value as the editor writes it (\"24 dB/oct\"), which must\n"
    "                          read back as that text\n"
    "  --list-params           list id, title, units, plain range, default, steps and flags, then stop,\n"
    "                          and the range as the editor writes it where its texts differ from the values\n"
    "  --editor-png FILE       open the editor in a window on the X display and write it to a PNG file\n"
    "  --load-state FILE       give the plug-in this state before rendering or opening the editor\n"
    "  --save-state FILE       write the plug-in's state after rendering\n"
    "  --block N               block size in samples (1 to 65536, default 512)\n"
    "A multi-channel input is mixed to mono.\n";

// A tail the plug-in calls infinite is played out for this many seconds.
constexpr double kInfiniteTailSeconds = 10.0;

// Points each parameter's queue holds in a block; the host gives one, and a plug-in reporting
// its outputs writes a few at most.
constexpr int32 kPointsPerQueue = 16;

/** What a render did, for the summary. */
struct SRenderReport
{
    // In samples, as the plug-in reports it once it is active.
    uint32 latency = 0;
    // Samples played after input and latency. For an infinite tail this is the length of the cut,
    // 480000 at 48000 Hz.
    std::size_t tail = 0;
    bool infiniteTail = false;
    // Wall clock time of the whole Render call, setup included.
    double seconds = 0.0;
};

// The parsed command line. An empty string means that the option was not given; input and output
// are filled only when rendering, since listing and the editor picture take no audio files.
struct SOptions
{
    std::string bundle;
    std::string input;
    std::string output;
    struct SParam
    {
        std::string title;
        std::string value;
        bool asText = false; // the editor's text of the value, not the plain value
    };
    std::vector<SParam> params;
    std::string loadState;
    std::string saveState;
    bool listParams = false;
    std::string editorPng;
    int blockSize = 512;
};

// Returns false in every case, so that callers can report and leave in one expression, as in
// "return Fail(...)" or "condition || Fail(...)". It does not stop the program itself.
bool Fail(const std::string& message)
{
    std::fprintf(stderr, "vst3-render: %s\n", message.c_str());
    return false;
}

// Accepts a text only if all of it is one finite number, written with a decimal point whatever the
// locale. "6 dB", "+3" and a leading space are refused by the parse or the end check, "inf" and
// "nan" by isfinite.
bool ParseDouble(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Collects every argument first and judges the combination afterwards, so options and file names
// may come in any order. An unknown option fails even when --list-params is given too.
bool ParseOptions(int argc, char** argv, SOptions& options)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the following argument as the value and moves the loop's own index past it. The
        // value may therefore begin with a dash without being read as an option.
        auto next = [&](std::string& target) {
            if (i + 1 >= argc)
                return Fail(arg + " needs a value");
            target = argv[++i];
            return true;
        };
        if (arg == "--plugin")
        {
            if (!next(options.bundle))
                return false;
        }
        else if (arg == "--param" || arg == "--param-text")
        {
            std::string text;
            if (!next(text))
                return false;
            // The last equals sign divides the text, so a title may contain one and a value may
            // not: "A=B=3" gives the title "A=B" and the value "3". An empty title is refused
            // here; an empty plain value fails later in ParseDouble.
            const auto equals = text.rfind('=');
            if (equals == std::string::npos || equals == 0)
                return Fail(arg + " needs \"Title=value\", got \"" + text + "\"");
            options.params.push_back({text.substr(0, equals), text.substr(equals + 1), arg == "--param-text"});
        }
        else if (arg == "--list-params")
            options.listParams = true;
        else if (arg == "--editor-png")
        {
            if (!next(options.editorPng))
                return false;
        }
        else if (arg == "--load-state")
        {
            if (!next(options.loadState))
                return false;
        }
        else if (arg == "--save-state")
        {
            if (!next(options.saveState))
                return false;
        }
        else if (arg == "--block")
        {
            std::string text;
            double value = 0.0;
            if (!next(text))
                return false;
            // The value is checked as a double before the cast, so a huge number cannot overflow
            // the int. "512" and "5.12e2" both pass, "512.5" does not.
            if (!ParseDouble(text, value) || value != std::floor(value) || value < 1 || value > 65536)
                return Fail("--block needs a whole number from 1 to 65536, got \"" + text + "\"");
            options.blockSize = static_cast<int>(value);
        }
        else if (arg == "--help" || arg == "-h")
        {
            // Leaves at once, before later arguments are looked at. No plug-in is loaded at this
            // point, so there is nothing to tear down.
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return Fail("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (options.bundle.empty())
        return Fail("no plug-in bundle given (--plugin BUNDLE.vst3)");
    // Listing is tested before the editor picture, so it wins when both are asked for.
    if (options.listParams)
        return positional.empty() || Fail("--list-params takes no files");
    if (!options.editorPng.empty())
        return positional.empty() || Fail("--editor-png takes no audio files");
    if (positional.size() != 2)
        return Fail("expected IN.wav and OUT.wav");
    options.input = positional[0];
    options.output = positional[1];
    return true;
}

// Reads up to a zero or the given capacity, whichever comes first, so a full array without a
// terminator is not overrun.
std::string ToUTF8(const char16* text, std::size_t capacity)
{
    std::string result;
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i)
    {
        // A high and a low surrogate are joined into one code point, and the increment consumes
        // the second unit: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80)
            result += static_cast<char>(c);
        else if (c < 0x800)
        {
            // Two bytes carry 5 and 6 bits: the degree sign, 0xB0, becomes C2 B0.
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            // Four bytes carry 3, 6, 6 and 6 bits: 0x1F600 becomes F0 9F 98 80.
            result += static_cast<char>(0xF0 | (c >> 18));
            result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

// Asks an object for another of its interfaces, and gives null for a null object or a refusal. A
// pointer returned here carries a reference of its own, which the caller has to release.
template <typename T>
T* Query(FUnknown* object)
{
    void* obj = nullptr;
    if (object == nullptr || object->queryInterface(T::iid.data(), &obj) != kResultOk)
        return nullptr;
    return static_cast<T*>(obj);
}

/** The loaded module and the plug-in's objects, torn down in host order on destruction. */
class CPluginHost
{
public:
    // This also cleans up after a Load that stopped halfway, since Unload tests each pointer and
    // flag before it uses it.
    ~CPluginHost() { Unload(); }

    // Goes from the module to its entry point, the factory and the plug-in's objects. On failure
    // it leaves what it has so far to Unload. Meant for one call per object, as a second would
    // overwrite the pointers still held.
    bool Load(const std::string& bundlePath)
    {
        namespace fs = std::filesystem;
        // Hosts load a bundle by its absolute path, and the plug-in finds its data folder beside
        // the module it was loaded from.
        const fs::path bundle = fs::absolute(fs::path(bundlePath)).lexically_normal();
        // A path with a trailing slash has no file name, so the folder above the slash is used.
        // Both "Foo.vst3" and "Foo.vst3/" give the stem "Foo" and the binary
        // Foo.vst3/Contents/x86_64-linux/Foo.so.
        const std::string stem = (bundle.has_filename() ? bundle : bundle.parent_path()).stem().string();
        const fs::path binary = bundle / "Contents" / "x86_64-linux" / (stem + ".so");
        if (!fs::is_directory(bundle))
            return Fail("no bundle folder " + bundle.string());
        if (!fs::is_regular_file(binary))
            return Fail("the bundle has no " + binary.string());
        // RTLD_LOCAL keeps the plug-in's symbols from being used to resolve those of libraries
        // loaded later.
        mModule = dlopen(binary.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (mModule == nullptr)
            return Fail(std::string("cannot load the plug-in: ") + dlerror());
        auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(mModule, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mModule, "GetPluginFactory"));
        // ModuleExit may be missing without failing the load; Unload tests the pointer before
        // calling it.
        mModuleExit = reinterpret_cast<bool (*)()>(dlsym(mModule, "ModuleExit"));
        if (moduleEntry == nullptr || getFactory == nullptr)
            return Fail("the plug-in exports no ModuleEntry or GetPluginFactory");
        // Has to succeed before the factory is asked for, as it is where the module sets itself
        // up.
        if (!moduleEntry(mModule))
            return Fail("the plug-in's ModuleEntry failed");
        // From here on the module is owed a ModuleExit; after a failed ModuleEntry it gets none.
        mEntered = true;
        mFactory = getFactory();
        if (mFactory == nullptr)
            return Fail("the plug-in gives no factory");
        // The newer factory interface is optional. The context is given before any object is
        // created, and the reference from Query is returned straight away.
        if (auto* factory3 = Query<IPluginFactory3>(mFactory))
        {
            factory3->setHostContext(&mHostApplication);
            factory3->release();
        }
        return CreateInstance();
    }

    // The three pointers are borrowed: callers do not release them or keep them beyond the host.
    // After a successful Load none of them is null, which is why the functions below use them
    // without a test.
    IComponent* Component() const noexcept { return mComponent; }
    IAudioProcessor* Processor() const noexcept { return mProcessor; }
    IEditController* Controller() const noexcept { return mController; }

private:
    // Creates the component, then finds its controller, which is either the same object or one of
    // a separate class. It returns true only with component, processor and controller all present.
    bool CreateInstance()
    {
        TUID cid{};
        bool found = false;
        // The first class of the audio effect category is taken; further effects in the same
        // bundle are not reachable.
        for (int32 i = 0; i < mFactory->countClasses() && !found; ++i)
        {
            PClassInfo info{};
            if (mFactory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
            {
                // The id is copied out because info ends with this turn of the loop.
                std::memcpy(cid, info.cid, 16);
                found = true;
            }
        }
        if (!found)
            return Fail("the plug-in's factory has no audio effect class");
        void* obj = nullptr;
        if (mFactory->createInstance(cid, IComponent::iid.data(), &obj) != kResultOk || obj == nullptr)
            return Fail("the plug-in's component cannot be created");
        mComponent = static_cast<IComponent*>(obj);
        if (mComponent->initialize(&mHostApplication) != kResultOk)
        {
            // Released and cleared here so that Unload does not call terminate on a component that
            // was never initialized.
            mComponent->release();
            mComponent = nullptr;
            return Fail("the plug-in's component failed to initialize");
        }
        // This is a second reference to the component's object, released separately in Unload.
        mProcessor = Query<IAudioProcessor>(mComponent);
        if (mProcessor == nullptr)
            return Fail("the plug-in's component has no audio processor");

        // A plug-in made as a single object answers this query itself. It has been initialized as
        // the component already, so it is neither initialized again nor connected to itself.
        mController = Query<IEditController>(mComponent);
        if (mController == nullptr)
        {
            // Otherwise the component names the class of its controller, and the same factory
            // creates it.
            TUID controllerId{};
            if (mComponent->getControllerClassId(controllerId) == kResultOk &&
                mFactory->createInstance(controllerId, IEditController::iid.data(), &obj) == kResultOk &&
                obj != nullptr)
            {
                mController = static_cast<IEditController*>(obj);
                if (mController->initialize(&mHostApplication) != kResultOk)
                {
                    // As with the component, a controller that failed to initialize must not reach
                    // the terminate call in Unload.
                    mController->release();
                    mController = nullptr;
                    return Fail("the plug-in's controller failed to initialize");
                }
                // Set only after initialize has succeeded. It tells Unload that this controller
                // needs its own terminate, and SyncControllerToComponent that there is state to
                // hand over.
                mSeparateController = true;
                Connect();
            }
        }
        if (mController == nullptr)
            return Fail("the plug-in has no edit controller");
        // The handler is set before the state is handed over, so a controller that reports back
        // while taking the state has someone to call.
        mController->setComponentHandler(&mHandler);
        return SyncControllerToComponent();
    }

    // Connects the two halves directly, with no host object between them. Each side has to be told
    // about the other, so it is done only if both have a connection point; a single one is still
    // held and released in Unload.
    void Connect()
    {
        mComponentPoint = Query<IConnectionPoint>(mComponent);
        mControllerPoint = Query<IConnectionPoint>(mController);
        if (mComponentPoint != nullptr && mControllerPoint != nullptr)
        {
            mComponentPoint->connect(mControllerPoint);
            mControllerPoint->connect(mComponentPoint);
        }
    }

public:
    /** Gives the controller the component's current state. */
    bool SyncControllerToComponent()
    {
        // With one object for both roles the controller already has the state.
        if (!mSeparateController)
            return true;
        CMemoryStream stream;
        if (mComponent->getState(&stream) != kResultOk)
            return true; // nothing to share
        // Writing has moved the stream's position to the end, so without going back the controller
        // would find nothing to read.
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        // The answer is not looked at, so a controller that does not take the state does not stop
        // the run.
        mController->setComponentState(&stream);
        return true;
    }

private:
    // The order matters: the halves part first, then both are terminated, then the objects and the
    // factory are released. ModuleExit and dlclose come last, because every call before them runs
    // code inside the module.
    void Unload()
    {
        if (mComponentPoint != nullptr && mControllerPoint != nullptr)
        {
            mComponentPoint->disconnect(mControllerPoint);
            mControllerPoint->disconnect(mComponentPoint);
        }
        // Released whether or not they were connected, since Query gave a reference for each point
        // found.
        for (FUnknown* point : {static_cast<FUnknown*>(mComponentPoint), static_cast<FUnknown*>(mControllerPoint)})
            if (point != nullptr)
                point->release();
        mComponentPoint = mControllerPoint = nullptr;
        if (mProcessor != nullptr)
            mProcessor->release();
        mProcessor = nullptr;
        if (mComponent != nullptr)
        {
            // Only terminated here; the component's last reference is kept until the controller is
            // gone.
            mComponent->terminate();
        }
        if (mController != nullptr)
        {
            // A controller that is the component itself was terminated just above, and a second
            // call would end it twice.
            if (mSeparateController)
                mController->terminate();
            mController->release();
            mController = nullptr;
        }
        if (mComponent != nullptr)
            mComponent->release();
        mComponent = nullptr;
        if (mFactory != nullptr)
            mFactory->release();
        mFactory = nullptr;
        // Pairs with a ModuleEntry that succeeded, and runs after the last release so that no
        // plug-in object outlives it.
        if (mEntered && mModuleExit != nullptr)
            mModuleExit();
        mEntered = false;
        if (mModule != nullptr)
            dlclose(mModule);
        mModule = nullptr;
    }

    void* mModule = nullptr;
    bool mEntered = false;
    bool (*mModuleExit)() = nullptr;
    IPluginFactory* mFactory = nullptr;
    IComponent* mComponent = nullptr;
    IAudioProcessor* mProcessor = nullptr;
    IEditController* mController = nullptr;
    bool mSeparateController = false;
    IConnectionPoint* mComponentPoint = nullptr;
    IConnectionPoint* mControllerPoint = nullptr;
    // This member and the handler are lent to the plug-in by address. Both are still alive during
    // Unload, because a destructor's body runs before its members are destroyed.
    CHostApplication mHostApplication{"vst3-render"};
    CComponentHandler mHandler;
};

/** UTF-8 to the 128-unit strings of the interface (code points above the first plane dropped). */
void FromUTF8(const std::string& text, String128 out)
{
    std::size_t n = 0;
    // The loop stops at 127 units, which leaves room for the closing zero; longer text is cut.
    for (std::size_t i = 0; i < text.size() && n + 1 < 128;)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell the length: C2 shifted by 5 is 6, so two bytes; E2 shifted
        // by 4 is 0xE, so three.
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        // Keeps the payload bits of the lead byte; the loop appends 6 bits for each following
        // byte. C2 B0 gives 2, then 2 * 64 + 0x30 = 0xB0.
        char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(length);
        if (code < 0x10000)
            out[n++] = static_cast<char16>(code);
    }
    out[n] = 0;
}

/** The parameter's own text of a normalized value; empty when it has none. */
std::string ValueText(IEditController& controller, ParamID id, ParamValue normalized)
{
    // The array starts zeroed, and ToUTF8 is held to its 128 units.
    String128 text{};
    return controller.getParamStringByValue(id, normalized, text) == kResultOk ? ToUTF8(text, 128) : std::string();
}

std::string Number(double value)
{
    // "%g" keeps six significant digits and drops trailing zeros, so 6.0 becomes "6"; the longest
    // result fits the buffer easily.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

/** The range as the editor writes it, for a stepped parameter whose texts are not its plain values:
    "0 to 120 dB/oct in 6 dB/oct steps" for evenly spaced numbers, "Off or On" and "A, B or C" for a
    few words, the first and last text otherwise. Empty where each text reads as its plain value. */
std::string EditorRange(IEditController& controller, const ParameterInfo& info)
{
    // Bounds the work, as every step costs calls into the controller. Continuous parameters, with
    // a step count of 0, and those with more steps than this get no range text.
    constexpr int32 kMostTexts = 1000;
    if (info.stepCount < 1 || info.stepCount > kMostTexts)
        return {};
    std::vector<std::string> texts;
    std::vector<double> numbers;
    bool differs = false;
    // A count of n steps means n + 1 values, so the end is included: 20 steps give 21 texts, and k
    // = 1 stands for the normalized value 0.05.
    for (int32 k = 0; k <= info.stepCount; ++k)
    {
        const ParamValue normalized = static_cast<double>(k) / info.stepCount;
        texts.push_back(ValueText(controller, info.id, normalized));
        // One value without a text makes the whole range unusable.
        if (texts.back().empty())
            return {};
        double number = 0.0;
        const bool numeric = ParseDouble(texts.back(), number);
        if (numeric)
            numbers.push_back(number);
        // One text that is no number, or a number other than the plain value, is enough. A
        // parameter with plain values 0, 1, 2 and texts "0", "6", "12" differs.
        differs |= !numeric || number != controller.normalizedParamToPlain(info.id, normalized);
    }
    if (!differs)
        return {};
    const std::string unit = ToUTF8(info.units, 128);
    const std::string withUnit = unit.empty() ? "" : " " + unit;
    // Equal sizes mean that every text was a number. There are at least two of them, since the
    // step count is 1 or more.
    if (numbers.size() == texts.size())
    {
        const double step = numbers[1] - numbers[0];
        bool even = step != 0.0;
        // The spacing is compared with a small tolerance, because the numbers come from decimal
        // texts. For 6, 12, 24 the first gap is 6 and the second 12, so it is uneven and the
        // result is "6, 12 or 24".
        for (std::size_t k = 1; k < numbers.size() && even; ++k)
            even = std::fabs(numbers[k] - numbers[k - 1] - step) <= 1e-9 * std::max(1.0, std::fabs(step));
        // The numbers may fall as well as rise, so the step is shown without its sign.
        if (even)
            return texts.front() + " to " + texts.back() + withUnit + " in " + Number(std::fabs(step)) + withUnit +
                   " steps";
    }
    constexpr std::size_t kMostWords = 12;
    // Longer lists are shortened to their two ends.
    if (texts.size() > kMostWords)
        return texts.front() + " to " + texts.back() + withUnit;
    std::string words;
    for (std::size_t k = 0; k < texts.size(); ++k)
        words += (k == 0 ? "" : k + 1 == texts.size() ? " or " : ", ") + texts[k];
    return words;
}

// Prints a header and one tab-separated line per parameter, so other programs can read the table.
// Minimum, maximum and default are obtained by converting normalized 0, 1 and the default value to
// plain ones.
void ListParams(IEditController& controller)
{
    std::printf("id\ttitle\tunits\tmin\tmax\tdefault\tsteps\tflags\ttexts\n");
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        // An index the controller gives no information for is left out without a message.
        if (controller.getParameterInfo(i, info) != kResultOk)
            continue;
        std::string flags;
        // The order of this table is the order in which flags are printed, joined by commas.
        const std::pair<int32, const char*> names[] = {
            {ParameterInfo::kCanAutomate, "automate"}, {ParameterInfo::kIsReadOnly, "read-only"},
            {ParameterInfo::kIsWrapAround, "wrap"},    {ParameterInfo::kIsList, "list"},
            {ParameterInfo::kIsHidden, "hidden"},      {ParameterInfo::kIsProgramChange, "program-change"},
            {ParameterInfo::kIsBypass, "bypass"}};
        for (const auto& [flag, name] : names)
            if ((info.flags & flag) != 0)
                flags += (flags.empty() ? "" : ",") + std::string(name);
        // Program change parameters are not asked for their texts and show "-" in that column.
        const std::string texts =
            (info.flags & ParameterInfo::kIsProgramChange) != 0 ? "" : EditorRange(controller, info);
        std::printf("%u\t%s\t%s\t%g\t%g\t%g\t%d\t%s\t%s\n", info.id, ToUTF8(info.title, 128).c_str(),
                    ToUTF8(info.units, 128).c_str(), controller.normalizedParamToPlain(info.id, 0.0),
                    controller.normalizedParamToPlain(info.id, 1.0),
                    controller.normalizedParamToPlain(info.id, info.defaultNormalizedValue), info.stepCount,
                    flags.empty() ? "-" : flags.c_str(), texts.empty() ? "-" : texts.c_str());
    }
}

/** A --param-text value through the parameter's own text conversion: the text, less the
    parameter's unit when it ends with it, must read back as itself, so a number that is not one of
    the editor's texts (a slope between two steps, a value out of range) is refused. */
bool TextToNormalized(IEditController& controller, const ParameterInfo& info, const std::string& title,
                      const std::string& value, ParamValue& normalized)
{
    std::string text = value;
    const std::string unit = ToUTF8(info.units, 128);
    // With the unit "dB/oct", "24 dB/oct" is cut at position 3 and loses the space before it,
    // leaving "24". The size test leaves a text that is only the unit alone, and keeps the
    // subtraction below from going under zero.
    if (!unit.empty() && text.size() > unit.size() && text.compare(text.size() - unit.size(), unit.size(), unit) == 0)
        text = text.substr(0, text.find_last_not_of(' ', text.size() - unit.size() - 1) + 1);
    String128 wide{};
    FromUTF8(text, wide);
    // Used only to tell the user in an error message what the parameter accepts.
    const std::string range = EditorRange(controller, info);
    const std::string takes = range.empty() ? "" : " (it takes " + range + ")";
    if (controller.getParamValueByString(info.id, wide, normalized) != kResultOk)
        return Fail("\"" + value + "\" is not a text of \"" + title + "\"" + takes);
    // The controller's answer is not relied on to be within 0 and 1.
    normalized = std::clamp(normalized, 0.0, 1.0);
    // Moves the value to the nearest step: with 20 steps, 0.21 becomes round(4.2) / 20 = 0.2.
    if (info.stepCount > 0)
        normalized = std::round(normalized * info.stepCount) / info.stepCount;
    // The comparison is exact, character by character. On a range of 0 to 120 in 20 steps, a "25"
    // read as 25 / 120 moves to step 4, reads back as "24" and is refused.
    const std::string back = ValueText(controller, info.id, normalized);
    if (back != text)
        return Fail("\"" + value + "\" reads back as \"" + back + "\" for \"" + title + "\"" + takes);
    return true;
}

/** The normalized values of the --param and --param-text options, by parameter id. */
bool ResolveParams(IEditController& controller, const SOptions& options,
                   std::vector<std::pair<ParamID, ParamValue>>& changes)
{
    // Only works the values out and sets nothing; Run and Render apply them. Entries keep the
    // order of the command line, and a title given twice produces two of them.
    for (const auto& [title, text, asText] : options.params)
    {
        std::optional<ParameterInfo> found;
        for (int32 i = 0; i < controller.getParameterCount() && !found; ++i)
        {
            // The title has to match exactly, case included. If several parameters share it, the
            // first one is taken.
            ParameterInfo info{};
            if (controller.getParameterInfo(i, info) == kResultOk && ToUTF8(info.title, 128) == title)
                found = info;
        }
        if (!found)
            return Fail("the plug-in has no parameter \"" + title + "\" (see --list-params)");
        if (asText)
        {
            ParamValue normalized = 0.0;
            if (!TextToNormalized(controller, *found, title, text, normalized))
                return false;
            changes.emplace_back(found->id, normalized);
            continue;
        }
        double plain = 0.0;
        if (!ParseDouble(text, plain))
            return Fail("\"" + text + "\" is no number, for parameter \"" + title + "\"");
        // The plain range may run downwards, so its two ends are sorted before the comparison.
        const double low = controller.normalizedParamToPlain(found->id, 0.0);
        const double high = controller.normalizedParamToPlain(found->id, 1.0);
        if (plain < std::min(low, high) || plain > std::max(low, high))
            return Fail("\"" + title + "\" takes values from " + std::to_string(std::min(low, high)) + " to " +
                        std::to_string(std::max(low, high)) + ", got " + text);
        // The clamp takes up rounding in the conversion, which could land just outside 0 to 1 at
        // either end.
        changes.emplace_back(found->id, std::clamp(controller.plainParamToNormalized(found->id, plain), 0.0, 1.0));
    }
    return true;
}

// Replaces whatever the vector held. An empty file counts as a success with no bytes.
bool ReadFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Fail("cannot open " + path);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad() || Fail("cannot read " + path);
}

bool WriteFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only at close, so the result is tested after it. A file
    // that could not be opened shows in the same test, as the stream has already failed.
    file.close();
    return !file.fail() || Fail("cannot write " + path);
}

// The component takes the state first and the controller then gets it from the component, so
// parameter texts and the editor agree with what will be processed.
bool LoadState(CPluginHost& host, const std::string& path)
{
    std::vector<char> bytes;
    if (!ReadFile(path, bytes))
        return false;
    CMemoryStream stream(std::move(bytes));
    if (host.Component()->setState(&stream) != kResultOk)
        return Fail("the plug-in refused the state in " + path);
    return host.SyncControllerToComponent();
}

// Run calls this after Render, so the saved state includes the parameter values given on the
// command line if the plug-in took them up.
bool SaveState(CPluginHost& host, const std::string& path)
{
    CMemoryStream stream;
    if (host.Component()->getState(&stream) != kResultOk)
        return Fail("the plug-in did not give its state");
    return WriteFile(path, stream.GetBytes());
}

/** Sets up mono buses, renders every input sample plus latency and tail, and keeps the output
    from the latency on. The tail is asked for once the input has been played, when the settings
    given are in force. */
bool Render(CPluginHost& host, const std::vector<float>& input, double sampleRate, int blockSize,
            const std::vector<std::pair<ParamID, ParamValue>>& changes, std::vector<float>& output,
            SRenderReport& report)
{
    const auto started = std::chrono::steady_clock::now();
    IComponent& component = *host.Component();
    IAudioProcessor& processor = *host.Processor();
    // A plug-in without an audio input is accepted and simply gets no input buses; one without an
    // output is not.
    const int32 inputBuses = component.getBusCount(kAudio, kInput);
    const int32 outputBuses = component.getBusCount(kAudio, kOutput);
    if (outputBuses < 1)
        return Fail("the plug-in has no audio output");

    // Mono is asked for on the main buses and nothing on the others.
    std::vector<SpeakerArrangement> inArrangements(static_cast<std::size_t>(inputBuses), SpeakerArr::kEmpty);
    std::vector<SpeakerArrangement> outArrangements(static_cast<std::size_t>(outputBuses), SpeakerArr::kEmpty);
    if (inputBuses > 0)
        inArrangements[0] = SpeakerArr::kMono;
    outArrangements[0] = SpeakerArr::kMono;
    // The answer is not checked, because a plug-in may keep another arrangement. The buffers below
    // are made from what it reports afterwards, not from what was asked.
    processor.setBusArrangements(inArrangements.data(), inputBuses, outArrangements.data(), outputBuses);

    // Buffers for every bus the plug-in has, as hosts give; only the main buses carry audio.
    auto makeBuses = [&](BusDirection dir, int32 count, std::vector<std::vector<float>>& storage,
                         std::vector<std::vector<float*>>& pointers, std::vector<AudioBusBuffers>& buses) {
        // Sized before the loop so that the inner pointer lists stay where they are while buses
        // are filled.
        buses.resize(static_cast<std::size_t>(count));
        pointers.resize(static_cast<std::size_t>(count));
        for (int32 b = 0; b < count; ++b)
        {
            SpeakerArrangement arrangement = SpeakerArr::kEmpty;
            processor.getBusArrangement(dir, b, arrangement);
            const int32 channels = SpeakerArr::GetChannelCount(arrangement);
            for (int32 c = 0; c < channels; ++c)
            {
                storage.emplace_back(static_cast<std::size_t>(blockSize), 0.0f);
                pointers[static_cast<std::size_t>(b)].push_back(storage.back().data());
            }
            buses[static_cast<std::size_t>(b)].numChannels = channels;
            // Taken only after all channels are added, since adding one may move the list of
            // pointers.
            buses[static_cast<std::size_t>(b)].channelBuffers32 = pointers[static_cast<std::size_t>(b)].data();
            // Only bus 0 in each direction is switched on; the others still get buffers for the
            // channels they report.
            component.activateBus(kAudio, dir, b, b == 0 ? 1 : 0);
        }
    };
    std::vector<std::vector<float>> inStorage, outStorage;
    // Even if more than 64 channels made the outer vector grow, moving an inner vector keeps its
    // buffer, so the channel pointers would remain valid.
    inStorage.reserve(64);
    outStorage.reserve(64);
    std::vector<std::vector<float*>> inPointers, outPointers;
    std::vector<AudioBusBuffers> inBuses, outBuses;
    makeBuses(kInput, inputBuses, inStorage, inPointers, inBuses);
    makeBuses(kOutput, outputBuses, outStorage, outPointers, outBuses);
    // The copy loop below reads channel 0 of this bus without a test.
    if (outBuses[0].numChannels < 1)
        return Fail("the plug-in's main output has no channel");

    if (processor.canProcessSampleSize(kSample32) != kResultOk)
        return Fail("the plug-in cannot process 32-bit samples");
    // The setup has to come before activation. The block size is a maximum that process calls must
    // not exceed, and shorter blocks do occur at the end of the input and of the tail.
    ProcessSetup setup{kOffline, kSample32, blockSize, sampleRate};
    if (processor.setupProcessing(setup) != kResultOk)
        return Fail("the plug-in refused the processing setup");
    if (component.setActive(1) != kResultOk)
        return Fail("the plug-in failed to activate");
    processor.setProcessing(1);

    // Read once the plug-in is active. With 1000 input samples and a latency of 64, 1064 samples
    // are run and the first 64 dropped, so all 1000 come out.
    const uint32 latency = processor.getLatencySamples();
    std::size_t total = input.size() + latency;
    bool tailKnown = false;
    output.clear();
    output.reserve(input.size());

    // Queues for every parameter of the controller, made before the first block.
    std::vector<ParamID> ids = GetParameterIds(*host.Controller());
    // The parameters being changed are added as well, so their queues do not depend on the
    // controller's list.
    for (const auto& change : changes)
        ids.push_back(change.first);
    CParameterChanges inputChanges;
    CParameterChanges outputChanges;
    inputChanges.Prepare(ids, kPointsPerQueue);
    outputChanges.Prepare(ids, kPointsPerQueue);
    // No notes or other events are sent; the plug-in may report up to 2048 per block.
    CEventList inputEvents(0);
    CEventList outputEvents(2048);
    // Each value goes to both halves: to the processor as a point at the first sample of the first
    // block, and to the controller directly.
    for (const auto& [id, value] : changes)
    {
        int32 index = 0;
        if (IParamValueQueue* queue = inputChanges.addParameterData(id, index))
            queue->addPoint(0, value, index);
        host.Controller()->setParamNormalized(id, value);
    }

    ProcessContext context{};
    context.sampleRate = sampleRate;
    ProcessData data;
    data.processMode = kOffline;
    data.symbolicSampleSize = kSample32;
    data.numInputs = inputBuses;
    data.numOutputs = outputBuses;
    // Null when the plug-in has no input bus; an output bus is certain by now.
    data.inputs = inBuses.empty() ? nullptr : inBuses.data();
    data.outputs = outBuses.data();
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = &inputEvents;
    data.outputEvents = &outputEvents;
    data.processContext = &context;

    // Blocks end where the input and latency end, so the tail is asked for right there.
    for (std::size_t start = 0;; start += static_cast<std::size_t>(data.numSamples))
    {
        // With 1000 input samples, latency 64, blocks of 512 and a tail of 100, the blocks are
        // 512, 512 and 40; at 1064 the tail is asked for and adds one block of 100. The output is
        // then 1100 samples long.
        if (start >= total)
        {
            // The second time the end is reached the tail has been played as well.
            if (tailKnown)
                break;
            const uint32 tailSamples = processor.getTailSamples();
            report.infiniteTail = tailSamples == kInfiniteTail;
            // An endless tail is replaced by the fixed length: at 44100 Hz, 441000 samples.
            report.tail = report.infiniteTail ? static_cast<std::size_t>(sampleRate * kInfiniteTailSeconds)
                                              : static_cast<std::size_t>(tailSamples);
            total += report.tail;
            tailKnown = true;
            // Without a tail the loop ends here, before a block of 0 samples would be made.
            if (start >= total)
                break;
        }
        // A block is cut at the current end: at sample 1024 of 1064 it has 40 samples, not 512.
        const auto count =
            static_cast<int32>(std::min<std::size_t>(static_cast<std::size_t>(blockSize), total - start));
        data.numSamples = count;
        for (AudioBusBuffers& bus : inBuses)
        {
            for (int32 c = 0; c < bus.numChannels; ++c)
                for (int32 n = 0; n < count; ++n)
                {
                    const std::size_t at = start + static_cast<std::size_t>(n);
                    // Side inputs get silence throughout, and so does the main input once its
                    // samples are used up, during latency and tail.
                    const bool main = &bus == &inBuses[0];
                    bus.channelBuffers32[c][n] = main && at < input.size() ? input[at] : 0.0f;
                }
            // No channel is declared silent, so the plug-in has to look at the samples even where
            // they are zeros.
            bus.silenceFlags = 0;
        }
        // The plug-in may set these during a block, so they are reset before each one.
        for (AudioBusBuffers& bus : outBuses)
            bus.silenceFlags = 0;
        context.projectTimeSamples = static_cast<TSamples>(start);
        context.continousTimeSamples = static_cast<TSamples>(start);
        // Only the continuous time is marked valid; tempo, bars and a running transport are not
        // offered.
        context.state = ProcessContext::kContTimeValid;
        if (processor.process(data) != kResultOk)
            return Fail("the plug-in failed to process a block");
        // Drops the samples before the latency. With 64 samples of latency the first block of 512
        // adds 448 to the output.
        for (int32 n = 0; n < count; ++n)
            if (start + static_cast<std::size_t>(n) >= latency)
                output.push_back(outBuses[0].channelBuffers32[0][n]);
        // Parameter points are sent with the first block only; left in place, they would be
        // applied again in every block.
        inputChanges.Clear();
        outputChanges.Clear();
        outputEvents.Clear();
    }
    // Processing stops before the plug-in is deactivated, the reverse of the start.
    processor.setProcessing(0);
    component.setActive(0);
    report.latency = latency;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

bool ReadMonoInput(const std::string& path, std::vector<float>& mono, std::uint32_t& sampleRate, int& channelsCount)
{
    namespace fs = std::filesystem;
    // With an error code the file checks report trouble through their result and do not throw.
    std::error_code error;
    if (!fs::exists(path, error))
        return Fail("no input file " + path);
    if (fs::is_directory(path, error))
        return Fail("the input " + path + " is a folder, not a WAV file");
    // Opened only to learn whether it can be, so the message can give the system's reason before
    // the WAV reader is tried.
    if (!std::ifstream(path, std::ios::binary))
        return Fail("cannot open the input " + path + ": " + std::strerror(errno));
    AudioFile::SInterleavedAudio audio;
    if (!AudioFile::ReadWavFile(path.c_str(), audio))
        return Fail("cannot read " + path + " as a WAV file (damaged, or not a WAV file)");
    const auto channels = static_cast<std::size_t>(audio.channels);
    // The samples are interleaved, so dividing by the channel count gives the number of frames.
    mono.assign(audio.samples.size() / channels, 0.0f);
    for (std::size_t frame = 0; frame < mono.size(); ++frame)
    {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c)
            sum += audio.samples[frame * channels + c];
        // The mean, not the sum, is taken, so the mix is never louder than its loudest channel:
        // 0.5 and 0.25 give 0.375.
        mono[frame] = sum / static_cast<float>(channels);
    }
    sampleRate = audio.sampleRate;
    channelsCount = audio.channels;
    return true;
}

bool WriteMonoOutput(const std::string& path, const std::vector<float>& samples, std::uint32_t sampleRate)
{
    AudioFile::CFloatWavWriter writer;
    if (!writer.Open(path.c_str(), 1, sampleRate))
        return Fail("cannot create " + path);
    // Writing fewer samples than asked for is a failure, and so is a Close that does not succeed.
    if (writer.Write(samples.data(), samples.size()) != samples.size() || !writer.Close())
        return Fail("cannot write " + path);
    return true;
}

std::string Seconds(std::size_t samples, double sampleRate)
{
    char text[64];
    // A rate of 0 gives "0.000 s" and avoids a division by zero.
    std::snprintf(text, sizeof(text), "%.3f s", sampleRate > 0.0 ? static_cast<double>(samples) / sampleRate : 0.0);
    return text;
}

void PrintSummary(const SOptions& options, std::size_t inputSamples, int channels, std::uint32_t sampleRate,
                  const std::vector<float>& output, const SRenderReport& report)
{
    // The peak is the largest absolute value, so negative swings count too.
    float peak = 0.0f;
    for (const float sample : output)
        peak = std::max(peak, std::fabs(sample));
    const double rate = sampleRate;
    std::printf("vst3-render: rendered %s to %s\n", options.input.c_str(), options.output.c_str());
    std::printf("  input:       %zu samples (%s) at %u Hz, %d channel%s%s\n", inputSamples,
                Seconds(inputSamples, rate).c_str(), sampleRate, channels, channels == 1 ? "" : "s",
                channels == 1 ? "" : " mixed to mono");
    std::printf("  output:      %zu samples (%s), mono 32-bit float\n", output.size(),
                Seconds(output.size(), rate).c_str());
    std::printf("  latency:     %u samples (%s), compensated\n", report.latency, Seconds(report.latency, rate).c_str());
    std::printf("  tail played: %zu samples (%s)%s\n", report.tail, Seconds(report.tail, rate).c_str(),
                report.infiniteTail ? ", the plug-in's tail is endless" : "");
    // The logarithm of 0 is not finite, so silence gets a line of its own. A peak of 0.5 prints as
    // -6.02 dBFS.
    if (peak > 0.0f)
        std::printf("  peak level:  %.2f dBFS\n", 20.0 * std::log10(static_cast<double>(peak)));
    else
        std::printf("  peak level:  silent\n");
    // Latency samples are not counted as audio here. One second of input and one of tail rendered
    // in 0.5 s is 4.0 times real time.
    const double audio = rate > 0.0 ? static_cast<double>(inputSamples + report.tail) / rate : 0.0;
    std::printf("  time taken:  %.3f s (%.1f times real time)\n", report.seconds,
                report.seconds > 0.0 ? audio / report.seconds : 0.0);
}

// The three modes share the loading and part ways afterwards: listing stops first, the editor
// picture after state and parameters, and rendering goes to the end. Each step reports its own
// failure, so the callers only pass false on.
bool Run(int argc, char** argv)
{
    SOptions options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fputs(kUsage, stderr);
        return false;
    }
    std::vector<float> input;
    std::uint32_t sampleRate = 0;
    int channels = 0;
    // The audio is read before the plug-in is loaded, so a bad input file ends the run before any
    // plug-in code has started. The other two modes have no input to read.
    if (!options.listParams && options.editorPng.empty() && !ReadMonoInput(options.input, input, sampleRate, channels))
        return false;

    // Unloads the plug-in on every return from here on, so no path needs its own teardown.
    CPluginHost host;
    if (!host.Load(options.bundle))
        return false;
    if (options.listParams)
    {
        ListParams(*host.Controller());
        return true;
    }
    // The state is loaded before the parameters are resolved and applied, so values from the
    // command line win over those in the state.
    if (!options.loadState.empty() && !LoadState(host, options.loadState))
        return false;
    std::vector<std::pair<ParamID, ParamValue>> changes;
    if (!ResolveParams(*host.Controller(), options, changes))
        return false;
    if (!options.editorPng.empty())
    {
        // The editor is shot with the state and settings given, as a host shows it after
        // restoring a session: the values reach the controller before the editor opens.
        for (const auto& [id, value] : changes)
            host.Controller()->setParamNormalized(id, value);
        return CaptureEditor(*host.Controller(), options.editorPng);
    }
    std::vector<float> output;
    SRenderReport report;
    if (!Render(host, input, sampleRate, options.blockSize, changes, output, report))
        return false;
    // Comes before the audio is written, so if the state cannot be saved no output file is made.
    if (!options.saveState.empty() && !SaveState(host, options.saveState))
        return false;
    if (!WriteMonoOutput(options.output, output, sampleRate))
        return false;
    PrintSummary(options, input.size(), channels, sampleRate, output, report);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The exit code is 0 on success and 1 for every failure, bad options included.
    return Run(argc, argv) ? 0 : 1;
}
