/*
 * Loads a VST3 module, creates one of its classes with its controller, and carries the resulting
 * plug-in through presets, editor, saved state and teardown. Create checks the counts the plug-in
 * reports before the adapter is built, and each of its failure paths gives back what was acquired
 * so far. Component state goes to the component first and then to the controller, followed by the
 * controller's own state. The destructor undoes the construction in a fixed order: view,
 * connection, borrowed pointers, controller, component, module.
 */
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"

#include "Velmor/Audio/PluginHost/VST3Host/CVST3EditorAdapter.h"

#include "Velmor/Audio/PluginHost/Bundles.h"
#include "Velmor/Audio/PluginHost/FileBytes.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3Limits.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include "Platform/VST3/IConnectionPoint.h"
#include "Platform/VST3/IPluginFactory2.h"
#include "Platform/VST3/IUnitInfo.h"
#include "Platform/VST3/UTF16Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace Velmor::Audio::VST3Host
{

namespace
{

using Platform::VST3Hosting::CMemoryStream;
static_assert(CMemoryStream::kDefaultMaxBytes == static_cast<VST3::int64>(PluginHost::kMaxHostedStateBytes),
              "the host's streams refuse what a hosted state may not hold");


// Takes the pointer by reference and nulls it, so cleanup paths can call it for objects that were
// never obtained and a repeated call does nothing.
template <class T>
void ReleaseObject(T*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}

std::string Text(const char* field, std::size_t size)
{
    // The fixed-size field may be filled to its end without a terminator, so the length is bounded
    // by the array.
    return std::string(field, strnlen(field, size));
}

/** The component's or controller's state as bytes, within the bound. */
template <class T>
bool GetStateBytes(T* object, std::vector<char>& bytes)
{
    if (object == nullptr)
        return false;
    // The state is collected in a local stream and copied out only on success; on failure the
    // caller's bytes stay untouched.
    CMemoryStream stream;
    if (object->getState(&stream) != VST3::kResultOk || stream.GetBytes().size() > PluginHost::kMaxHostedStateBytes)
        return false;
    bytes = stream.GetBytes();
    return true;
}

void Report(Core::IMessageLog* log, const char* path, const std::string& text)
{
    if (log != nullptr)
        log->Log(0, (std::string(path != nullptr ? path : "") + ": " + text).c_str(), 0);
}

/** The refusal of a count beyond its bound, naming both; empty within it. */
std::string Excess(long long count, long long bound, const char* what)
{
    // The bound itself is allowed: with a bound of 64, 64 passes and 65 is refused.
    if (count <= bound)
        return {};
    return "the plug-in reports " + std::to_string(count) + " " + what + ", more than the " + std::to_string(bound) +
           " a hosted plug-in may have";
}

/** The first count the plug-in reports beyond what is hosted (buses, their channels, latency,
    parameters, units, program lists and programs), as a message; empty when none is. */
std::string FindExcessiveCount(VST3::IComponent& component, VST3::IAudioProcessor& processor,
                               VST3::IEditController* controller)
{
    std::string refusal;
    for (VST3::MediaType type : {VST3::kAudio, VST3::kEvent})
        for (VST3::BusDirection direction : {VST3::kInput, VST3::kOutput})
        {
            const VST3::int32 buses = component.getBusCount(type, direction);
            const char* what = type == VST3::kAudio ? (direction == VST3::kInput ? "audio input buses" : "audio output buses")
                                                    : (direction == VST3::kInput ? "event input buses" : "event output buses");
            if (!(refusal = Excess(buses, kMaxBuses, what)).empty())
                return refusal;
            // Only audio buses are asked for their channels; the type test in the condition skips
            // this loop for event buses. A bus whose info is refused is passed over.
            for (VST3::int32 b = 0; type == VST3::kAudio && b < buses; ++b)
            {
                VST3::BusInfo info{};
                if (component.getBusInfo(type, direction, b, info) == VST3::kResultOk &&
                    !(refusal = Excess(info.channelCount, kMaxBusChannels, "channels on one bus")).empty())
                    return refusal;
            }
        }
    if (!(refusal = Excess(processor.getLatencySamples(), kMaxLatencySamples, "samples of latency")).empty())
        return refusal;
    if (controller == nullptr)
        return {};
    // The latency check above applies to every plug-in, while the rest needs a controller.
    if (!(refusal = Excess(controller->getParameterCount(), kMaxParameters, "parameters")).empty())
        return refusal;
    auto* units = Platform::VST3Hosting::QueryInterface<VST3::IUnitInfo>(controller);
    if (units == nullptr)
        return {};
    refusal = Excess(units->getUnitCount(), kMaxUnits, "units");
    const VST3::int32 lists = units->getProgramListCount();
    if (refusal.empty())
        refusal = Excess(lists, kMaxProgramLists, "program lists");
    // The loop ends at the first refusal instead of returning, so the release of units below is
    // always reached.
    for (VST3::int32 l = 0; refusal.empty() && l < lists; ++l)
    {
        VST3::ProgramListInfo list{};
        if (units->getProgramListInfo(l, list) == VST3::kResultOk)
            refusal = Excess(list.programCount, kMaxPrograms, "programs in one list");
    }
    units->release();
    return refusal;
}

/** Loads a bundle with its module entered: once per process for a module whose entry succeeded
    (it stays loaded from then on). A module whose entry fails is never used: it is let go, and
    the next attempt loads and enters it afresh. */
PluginHost::SBundle* OpenModule(const char* path, Core::IMessageLog* log)
{
    static std::mutex lock;
    static std::set<void*> entered; // handles of pinned modules only, which are never reused
    PluginHost::SBundle* bundle = PluginHost::LoadUnpinnedBundle(path);
    if (bundle == nullptr)
        return nullptr;
    void* handle = PluginHost::GetBundleHandle(bundle);
    // The lock covers the lookup, the entry call and the insertion, so two threads loading the
    // same module cannot both enter it.
    std::lock_guard guard(lock);
    // The caller still gets its own bundle to release; only the entry call is skipped.
    if (entered.count(handle) != 0)
        return bundle;
    using EntryFunction = bool (*)(void*);
    auto entry = reinterpret_cast<EntryFunction>(PluginHost::GetBundleFunction(bundle, "ModuleEntry"));
    // The second name is tried only when the first is absent. A module that has neither is
    // accepted without an entry call.
    if (entry == nullptr)
        entry = reinterpret_cast<EntryFunction>(PluginHost::GetBundleFunction(bundle, "bundleEntry"));
    if (entry != nullptr && !entry(handle))
    {
        Report(log, path, "the module's entry failed");
        PluginHost::ReleaseBundle(bundle);
        return nullptr;
    }
    // Pinned before its handle is recorded: an unpinned module could be unloaded and its handle
    // given to another one, which would then be taken for entered.
    PluginHost::PinBundle(bundle);
    entered.insert(handle);
    return bundle;
}

} // namespace

int GetCategoryFromSubCategories(const char* subCategories)
{
    struct SPrefix
    {
        const char* prefix;
        int category;
    };
    // The first matching prefix wins, so the bare "Fx" must stay last or it would hide the longer
    // entries. "Fx|Reverb|Stereo" gives 9, "Fx|EQ" falls through to "Fx" and gives 0, and a null
    // or unmatched text gives 14.
    static const SPrefix kPrefixes[] = {{"Fx|Analyzer", 3},   {"Fx|Dynamics", 4}, {"Fx|Filter", 6},
                                        {"Fx|Distortion", 7}, {"Fx|Delay", 8},    {"Fx|Reverb", 9},
                                        {"Fx|Modulation", 10}, {"Instrument", 1},  {"Fx|Generator", 12},
                                        {"Fx", 0}};
    if (subCategories != nullptr)
        for (const SPrefix& entry : kPrefixes)
            if (std::strncmp(subCategories, entry.prefix, std::strlen(entry.prefix)) == 0)
                return entry.category;
    return 14;
}

// Copies 16 bytes of class identifier, which must not be null. The component and controller are
// kept without a reference, so their owner has to call Clear before it releases them.
CVST3PresetFile::CVST3PresetFile(const char* classId16, VST3::IComponent* component,
                                 VST3::IEditController* controller)
    : CHostedPresetFile("*.vstpreset", ".vst3"), mComponent(component), mController(controller)
{
    std::memcpy(mClassId, classId16, sizeof(mClassId));
}

void CVST3PresetFile::Clear() noexcept
{
    // Load and Save test this pointer first and answer false from then on.
    mComponent = nullptr;
    mController = nullptr;
}

bool CVST3PresetFile::Load(const char* path)
{
    if (mComponent == nullptr)
        return false;
    std::vector<char> bytes;
    SVST3Preset preset;
    char classId[16];
    // The file is read, parsed and matched to this plug-in's class before anything is set, so a
    // preset of another class leaves the current state alone.
    if (!ReadPresetBytes(path, bytes) || !ReadVST3Preset(bytes.data(), bytes.size(), preset) || !ClassIdFromString(preset.classId, classId) ||
        std::memcmp(classId, mClassId, sizeof(classId)) != 0)
        return false;
    CMemoryStream component(preset.componentState);
    if (mComponent->setState(&component) != VST3::kResultOk)
        return false;
    if (mController != nullptr)
    {
        // A fresh stream is needed because the component has already read the first one forward
        // from its start.
        CMemoryStream again(preset.componentState);
        // The controller learns the component's state first; its own state, when the preset has
        // one, is applied on top. The results of both calls are ignored, so success depends on the
        // component alone.
        mController->setComponentState(&again);
        if (preset.hasControllerState)
        {
            CMemoryStream controller(preset.controllerState);
            mController->setState(&controller);
        }
    }
    return true;
}

bool CVST3PresetFile::Save(const char* path)
{
    if (mComponent == nullptr)
        return false;
    SVST3Preset preset;
    preset.classId = ClassIdToString(mClassId);
    if (!GetStateBytes(mComponent, preset.componentState))
        return false;
    // A missing controller, or one that gives no state, does not fail the save; the flag records
    // whether the preset carries that part.
    preset.hasControllerState = GetStateBytes(mController, preset.controllerState);
    return WritePresetBytes(path, WriteVST3Preset(preset));
}

// Returns null on failure; an adapter that is returned owns the bundle and the host object. The
// log may be null, in which case refusals go unreported.
CVST3PluginAdapter* CVST3PluginAdapter::Create(const char* path, const char* classId16, System::ITimerProvider* timer,
                                               Core::IMessageLog* log)
{
    if (classId16 == nullptr)
        return nullptr;
    PluginHost::SBundle* bundle = OpenModule(path, log);
    if (bundle == nullptr)
        return nullptr;
    using FactoryFunction = VST3::IPluginFactory* (*)();
    auto getFactory = reinterpret_cast<FactoryFunction>(PluginHost::GetBundleFunction(bundle, "GetPluginFactory"));
    // A module without the factory function and one whose function returns null are treated alike.
    VST3::IPluginFactory* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
    {
        PluginHost::ReleaseBundle(bundle);
        return nullptr;
    }
    const VST3::int32 classes = factory->countClasses();
    if (const std::string refusal = Excess(classes, kMaxClasses, "classes"); !refusal.empty())
    {
        Report(log, path, refusal);
        ReleaseObject(factory);
        PluginHost::ReleaseBundle(bundle);
        return nullptr;
    }
    void* created = nullptr;
    VST3::IComponent* component = nullptr;
    if (factory->createInstance(classId16, VST3::IComponent::iid.data(), &created) == VST3::kResultOk)
        component = static_cast<VST3::IComponent*>(created);
    // An audio processor interface is required; without one the class cannot be hosted, and
    // everything taken so far is given back, the bundle last.
    auto* processor = Platform::VST3Hosting::QueryInterface<VST3::IAudioProcessor>(component);
    if (processor == nullptr)
    {
        ReleaseObject(component);
        ReleaseObject(factory);
        PluginHost::ReleaseBundle(bundle);
        return nullptr;
    }

    DSP::CFilterProductInfo info(nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    bool matched = false;
    // The extended class info is tried first because it carries vendor, version and subcategories;
    // the plain one read further down supplies a name only.
    if (auto* factory2 = Platform::VST3Hosting::QueryInterface<VST3::IPluginFactory2>(factory))
    {
        // The factory is asked for its count again here, so the bound is applied again. The
        // matched flag ends this loop and keeps the fallback loop from running.
        for (int i = 0; i < std::min(factory2->countClasses(), kMaxClasses) && !matched; ++i)
        {
            VST3::PClassInfo2 classInfo{};
            if (factory2->getClassInfo2(i, &classInfo) != VST3::kResultOk ||
                std::memcmp(classInfo.cid, classId16, sizeof(VST3::TUID)) != 0)
                continue;
            matched = true;
            info.SetName(Text(classInfo.name, sizeof(classInfo.name)).c_str());
            const std::string vendor = Text(classInfo.vendor, sizeof(classInfo.vendor));
            info.SetVendor(vendor.c_str());
            info.SetRightsNotice(vendor.c_str());
            info.SetVersion(Text(classInfo.version, sizeof(classInfo.version)).c_str());
            const std::string sub = Text(classInfo.subCategories, sizeof(classInfo.subCategories));
            info.SetCategory(GetCategoryFromSubCategories(sub.c_str()));
        }
        ReleaseObject(factory2);
    }
    for (int i = 0; i < std::min(factory->countClasses(), kMaxClasses) && !matched; ++i)
    {
        VST3::PClassInfo classInfo{};
        if (factory->getClassInfo(i, &classInfo) == VST3::kResultOk &&
            std::memcmp(classInfo.cid, classId16, sizeof(VST3::TUID)) == 0)
        {
            matched = true;
            info.SetName(Text(classInfo.name, sizeof(classInfo.name)).c_str());
        }
    }
    VST3::PFactoryInfo factoryInfo{};
    // The factory's vendor fills in when the class named none, which is also the case when only
    // the plain class info matched.
    if ((info.GetVendor() == nullptr || *info.GetVendor() == '\0') && factory->getFactoryInfo(&factoryInfo) == VST3::kResultOk)
    {
        const std::string vendor = Text(factoryInfo.vendor, sizeof(factoryInfo.vendor));
        info.SetVendor(vendor.c_str());
        info.SetRightsNotice(vendor.c_str());
    }

    // Made before initialize because the component receives it there. The adapter takes it over
    // later, so it lives until the component has been terminated.
    auto host = std::make_unique<Platform::VST3Hosting::CHostApplication>(kHostName);
    if (component->initialize(host.get()) != VST3::kResultOk)
    {
        component->terminate();
        ReleaseObject(processor);
        ReleaseObject(component);
        ReleaseObject(factory);
        PluginHost::ReleaseBundle(bundle);
        return nullptr;
    }

    // A component that is its own controller is already initialized: once is enough.
    VST3::IEditController* controller = Platform::VST3Hosting::QueryInterface<VST3::IEditController>(component);
    // Remembered because a shared object must be initialized and terminated once only, and has no
    // second object to connect to.
    const bool controllerIsComponent = controller != nullptr;
    if (controller == nullptr)
    {
        // The class named by the component is tried first. If that yields no controller, the
        // factory's classes are searched for the first one of the controller category that can be
        // created.
        VST3::TUID controllerId{};
        if (component->getControllerClassId(controllerId) == VST3::kResultOk &&
            factory->createInstance(controllerId, VST3::IEditController::iid.data(), &created) == VST3::kResultOk)
            controller = static_cast<VST3::IEditController*>(created);
        for (int i = 0; i < std::min(factory->countClasses(), kMaxClasses) && controller == nullptr; ++i)
        {
            VST3::PClassInfo classInfo{};
            if (factory->getClassInfo(i, &classInfo) == VST3::kResultOk &&
                std::strncmp(classInfo.category, "Component Controller Class", sizeof(classInfo.category)) == 0 &&
                factory->createInstance(classInfo.cid, VST3::IEditController::iid.data(), &created) == VST3::kResultOk)
                controller = static_cast<VST3::IEditController*>(created);
        }
        if (controller != nullptr && controller->initialize(host.get()) != VST3::kResultOk)
        {
            // A separate controller that fails to initialize is dropped, and hosting goes on
            // without one: no editor, no program presets and no parameters.
            controller->terminate();
            ReleaseObject(controller);
        }
    }

    // Everything after this loops over or allocates for the counts the plug-in reports.
    if (const std::string refusal = FindExcessiveCount(*component, *processor, controller); !refusal.empty())
    {
        Report(log, path, refusal);
        // A controller that is the component itself is left out here, since the component's
        // terminate below covers it. Both are terminated before their references are released.
        if (controller != nullptr && !controllerIsComponent)
            controller->terminate();
        ReleaseObject(controller);
        component->terminate();
        ReleaseObject(processor);
        ReleaseObject(component);
        ReleaseObject(factory);
        PluginHost::ReleaseBundle(bundle);
        return nullptr;
    }

    // The bundle passes to the adapter, whose destructor releases it, so it is not released here.
    auto* adapter = new CVST3PluginAdapter(bundle, component, processor, controller, controllerIsComponent,
                                           std::move(host), classId16, info, timer);
    // The adapter's constructor added its own references to the component and controller; the ones
    // obtained in this function end here.
    ReleaseObject(controller);
    ReleaseObject(processor);
    ReleaseObject(component);
    ReleaseObject(factory);
    return adapter;
}

// Returns pairs of class identifier text and name. No class is instantiated, and a module that
// cannot be used gives an empty list.
std::vector<std::pair<std::string, std::string>> CVST3PluginAdapter::ListPlugins(const char* path,
                                                                                 Core::IMessageLog* log)
{
    std::vector<std::pair<std::string, std::string>> plugins;
    PluginHost::SBundle* bundle = OpenModule(path, log);
    if (bundle == nullptr)
        return plugins;
    using FactoryFunction = VST3::IPluginFactory* (*)();
    auto getFactory = reinterpret_cast<FactoryFunction>(PluginHost::GetBundleFunction(bundle, "GetPluginFactory"));
    if (VST3::IPluginFactory* factory = getFactory != nullptr ? getFactory() : nullptr)
    {
        const VST3::int32 classes = factory->countClasses();
        if (const std::string refusal = Excess(classes, kMaxClasses, "classes"); !refusal.empty())
            Report(log, path, refusal);
        else
            for (int i = 0; i < classes; ++i)
            {
                VST3::PClassInfo info{};
                // Keeps audio effect classes only, so separate controller classes in the same
                // factory are not listed. The comparison is bounded by the field's size.
                if (factory->getClassInfo(i, &info) == VST3::kResultOk &&
                    std::strncmp(info.category, VST3::kVstAudioEffectClass, sizeof(info.category)) == 0)
                    plugins.emplace_back(ClassIdToString(info.cid), Text(info.name, sizeof(info.name)));
            }
        // The factory's code lives in the module, so it is released before the bundle.
        factory->release();
    }
    PluginHost::ReleaseBundle(bundle);
    return plugins;
}

CVST3PluginAdapter::CVST3PluginAdapter(PluginHost::SBundle* bundle, VST3::IComponent* component,
                                       VST3::IAudioProcessor* processor, VST3::IEditController* controller,
                                       bool controllerIsComponent,
                                       std::unique_ptr<Platform::VST3Hosting::CHostApplication> host,
                                       const char* classId16, const DSP::CFilterProductInfo& info,
                                       System::ITimerProvider* timer)
    : CHostedPluginAdapterBase(info), mBundle(bundle), mComponent(component), mController(controller),
      mControllerIsComponent(controllerIsComponent), mHost(std::move(host))
{
    std::memcpy(mClassId, classId16, sizeof(mClassId));
    auto presetFile = std::make_unique<CVST3PresetFile>(classId16, component, controller);
    // The base's mPresetFile owns the object; this typed pointer is kept so the destructor can
    // call Clear on it.
    mVST3PresetFile = presetFile.get();
    mPresetFile = std::move(presetFile);
    mComponent->addRef();
    if (mController != nullptr)
    {
        mController->addRef();
        // Separate halves exchange messages through their connection points, which takes both of
        // them. A combined object needs no connection.
        if (!mControllerIsComponent)
        {
            auto* controllerPoint = Platform::VST3Hosting::QueryInterface<VST3::IConnectionPoint>(mController);
            auto* componentPoint = Platform::VST3Hosting::QueryInterface<VST3::IConnectionPoint>(mComponent);
            if (controllerPoint != nullptr && componentPoint != nullptr)
            {
                controllerPoint->connect(componentPoint);
                componentPoint->connect(controllerPoint);
            }
            // Only the queried references end here; the connection lasts until the destructor
            // disconnects it.
            ReleaseObject(controllerPoint);
            ReleaseObject(componentPoint);
        }
        CMemoryStream state;
        VST3::int64 position = 0;
        // Writing left the stream's position at the end, so it is rewound before the controller
        // reads it.
        if (mComponent->getState(&state) == VST3::kResultOk && state.seek(0, VST3::IBStream::kIBSeekSet, &position) == VST3::kResultOk)
            mController->setComponentState(&state);
    }
    // Built after the controller has taken the component's state, because the parameter collection
    // copies the controller's current values when it is made.
    mProcessor = std::make_unique<CVST3AudioProcessor>(processor, mComponent, mController, timer);
    if (mController != nullptr)
    {
        // The new handler starts with one reference, which this adapter holds until its
        // destructor. It needs the parameter collection, so it cannot be made before the
        // processor.
        mHandler = new CVST3ComponentHandler(&mProcessor->GetParamsAdapter());
        mController->setComponentHandler(mHandler);
    }
    // Comes last because each preset is given mHandler as it stands at this moment.
    BuildPresets();
}

void CVST3PluginAdapter::BuildPresets()
{
    if (mController == nullptr)
        return;
    // The program-change parameter of the root unit selects the programs.
    VST3::ParameterInfo program{};
    bool found = false;
    const int parameters = std::min(mController->getParameterCount(), kMaxParameters);
    // The loop stops at the match, so program still holds that parameter's info when its
    // identifier is used for the presets below.
    for (int i = 0; i < parameters && !found; ++i)
        found = mController->getParameterInfo(i, program) == VST3::kResultOk &&
                (program.flags & VST3::ParameterInfo::kIsProgramChange) != 0 && program.unitId == VST3::kRootUnitId;
    if (!found)
        return;
    auto* units = Platform::VST3Hosting::QueryInterface<VST3::IUnitInfo>(mController);
    if (units == nullptr)
        return;
    const int unitCount = std::min(units->getUnitCount(), kMaxUnits);
    for (int u = 0; u < unitCount; ++u)
    {
        VST3::UnitInfo unit{};
        if (units->getUnitInfo(u, unit) != VST3::kResultOk || unit.id != VST3::kRootUnitId)
            continue;
        const int lists = std::min(units->getProgramListCount(), kMaxProgramLists);
        // A root unit without a program list skips the loop and gets no presets. Otherwise the
        // lists are searched for the one whose identifier the unit names.
        for (int l = 0; unit.programListId != VST3::kNoProgramListId && l < lists; ++l)
        {
            VST3::ProgramListInfo list{};
            if (units->getProgramListInfo(l, list) != VST3::kResultOk || list.id != unit.programListId)
                continue;
            const int programs = std::min(list.programCount, kMaxPrograms);
            for (int p = 0; p < programs; ++p)
            {
                VST3::String128 name{};
                units->getProgramName(list.id, p, name);
                // Spreads the programs evenly over the normalized range: five programs get 0,
                // 0.25, 0.5, 0.75 and 1. A single program gets 0, which also avoids a division by
                // zero.
                const double value = list.programCount > 1 ? static_cast<double>(p) / (list.programCount - 1) : 0.0;
                mPresets.Add(std::make_unique<CVST3Preset>(VST3::UTF16ToUTF8(name, 128), program.id, value, mController,
                                                           mHandler));
            }
            break;
        }
        break; // only the first root unit
    }
    // The breaks above lead here too, so the queried reference is released whether or not a list
    // was found.
    units->release();
}

bool CVST3Preset::Load()
{
    // The controller is set first, then the handler is called as if the plug-in had made the edit.
    // That second step puts the value into the cell the processor sends from and raises the
    // parameter's event if it has an adapter.
    if (mController != nullptr)
        mController->setParamNormalized(mId, mValue);
    if (mHandler != nullptr)
        mHandler->performEdit(mId, mValue);
    return true;
}

Plugin::IPluginEditor* CVST3PluginAdapter::GetEditor()
{
    // The view is asked for once: later calls return the first result, including null when there
    // was no usable view.
    if (mEditorAsked || mController == nullptr)
        return mEditor;
    mEditorAsked = true;
    VST3::IPlugView* view = mController->createView("editor");
    if (view == nullptr)
        return nullptr;
    if (view->isPlatformTypeSupported(VST3::kPlatformTypeX11EmbedWindowID) == VST3::kResultTrue)
    {
        // The editor adapter adds its own reference to the view, so the release below gives up
        // only the one from createView. A view that refuses X11 windows is released without an
        // adapter.
        mVST3Editor = new CVST3EditorAdapter(view);
        mEditor = mVST3Editor;
    }
    view->release();
    return mEditor;
}

CVST3PluginAdapter::~CVST3PluginAdapter()
{
    // The view goes first, while the controller it belongs to is whole.
    if (mVST3Editor != nullptr)
    {
        // The base's pointer is dropped before the editor goes, so it is never left pointing at a
        // released object.
        mEditor = nullptr;
        // Detach is called explicitly because the plug-in may still hold a reference to its frame,
        // and then the release below would not run the editor's destructor.
        mVST3Editor->Detach();
        ReleaseObject(mVST3Editor);
    }
    // Mirrors the constructor: only separate halves were connected. It has to happen before either
    // is terminated.
    if (mController != nullptr && !mControllerIsComponent)
    {
        auto* controllerPoint = Platform::VST3Hosting::QueryInterface<VST3::IConnectionPoint>(mController);
        auto* componentPoint = Platform::VST3Hosting::QueryInterface<VST3::IConnectionPoint>(mComponent);
        if (controllerPoint != nullptr && componentPoint != nullptr)
        {
            controllerPoint->disconnect(componentPoint);
            componentPoint->disconnect(controllerPoint);
        }
        ReleaseObject(controllerPoint);
        ReleaseObject(componentPoint);
    }
    // The preset file borrowed the component and controller without references, so it forgets them
    // before they are released.
    mVST3PresetFile->Clear();
    mProcessor->Release();
    if (mHandler != nullptr)
        mHandler->Clear();
    if (mController != nullptr)
    {
        // A combined object is terminated once, through the component further down; here only its
        // controller reference is released.
        if (!mControllerIsComponent)
            mController->terminate();
        ReleaseObject(mController);
    }
    mComponent->terminate();
    ReleaseObject(mComponent);
    // The module goes after the component and controller references held here, because their code
    // lives in it.
    PluginHost::ReleaseBundle(mBundle);
    // The handler is the host's own object, so it can follow the module. If the plug-in has kept a
    // reference, this release does not delete it.
    ReleaseObject(mHandler);
}

std::string CVST3PluginAdapter::GetClassId() const
{
    return ClassIdToString(mClassId);
}

bool CVST3PluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    mProcessor->FlushParameters();
    bool ok = WriteStateHead(stream, 1, *mProcessor);
    std::vector<char> chunk;
    // ok stands last in the chain so that the component's state is still written when the head
    // failed, while the failure is kept in the result.
    ok = GetStateBytes(mComponent, chunk) && stream.WriteBinary("chunk", chunk.data(), chunk.size()) && ok;
    std::vector<char> controllerChunk;
    // A controller that is absent or gives no state writes no entry, and this does not count as a
    // failure. Only a failed write does.
    if (GetStateBytes(mController, controllerChunk))
        ok = stream.WriteBinary("controllerChunk", controllerChunk.data(), controllerChunk.size()) && ok;
    return ok;
}

bool CVST3PluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    int version = 0;
    const bool hasVersion = stream.ReadInt("version", version);
    const bool hasBypass = ReadBypass(stream, *mProcessor);

    auto readBytes = [&stream](const char* name, std::vector<char>& bytes) {
        return PluginHost::ReadBoundedBinary(stream, name, bytes);
    };
    std::vector<char> chunk;
    const bool hasChunk = readBytes("chunk", chunk);
    // A missing or empty chunk leaves the component as it is instead of handing it an empty state.
    if (!chunk.empty())
    {
        CMemoryStream state(chunk);
        mComponent->setState(&state);
        VST3::int64 position = 0;
        // The component has read the stream forward, so it is rewound before the controller gets
        // the same bytes.
        if (mController != nullptr && state.seek(0, VST3::IBStream::kIBSeekSet, &position) == VST3::kResultOk)
            mController->setComponentState(&state);
    }
    std::vector<char> controllerChunk;
    // Applied after the component's state, so the controller's own saved values are not
    // overwritten by it.
    if (mController != nullptr && readBytes("controllerChunk", controllerChunk) && !controllerChunk.empty())
    {
        CMemoryStream state(controllerChunk);
        mController->setState(&state);
    }
    // The processing sends the controller's values, so they follow the restored state.
    mProcessor->GetParamsAdapter().SyncFromController();
    // Reports whether all three entries could be read, unless the stream's mode flag accepts
    // missing ones. What was read has been applied either way, so false does not mean the plug-in
    // is unchanged.
    return (hasVersion && hasBypass && hasChunk) || stream.GetModeFlag();
}

} // namespace Velmor::Audio::VST3Host
