/*
 * Loads a VST 2 plug-in, answers its calls to the host and moves its state and presets in and out.
 * Create instantiates the effect, the constructor opens it and Init builds the processor, preset
 * file and editor, after which mOpen lets HostCallback reach them. The link from an effect back to
 * its adapter is resvd1, set before effOpen and cleared before effClose. Reopen exchanges the
 * instance for one opened at another rate or block size, carrying the state over with the same
 * SerializeTo, DeSerializeFrom, Capture and Apply that serve documents and preset files.
 */
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"

#include "Velmor/Audio/PluginHost/Bundles.h"
#include "Velmor/Audio/PluginHost/FileBytes.h"
#include "Velmor/Audio/PluginHost/VSTHost/FXPresetFormat.h"
#include "Velmor/Audio/PluginHost/VSTHost/VSTEntryCalls.h"
#include "Velmor/Audio/PluginHost/VSTHost/VSTLimits.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include "Platform/VST2/Opcodes.h"

#include <cstdlib>
#include <cstring>

namespace Velmor::Audio::VSTHost
{

namespace
{

// Null while the entry function runs with no record yet, and after resvd1 was cleared for closing;
// HostCallback then answers with its defaults.
CVSTPluginAdapter* AdapterOf(VST2::AEffect* effect)
{
    if (effect == nullptr || effect->resvd1 == 0)
        return nullptr;
    return reinterpret_cast<CVSTPluginAdapter*>(effect->resvd1);
}

void CopyText(void* ptr, const char* text)
{
    if (ptr == nullptr)
        return;
    std::strncpy(static_cast<char*>(ptr), text, 63);
    static_cast<char*>(ptr)[63] = '\0';
}

// Drops trailing slashes, the directories and the last extension: "/fx/Echo.vst/" gives "Echo" and
// "Comp.v2.so" gives "Comp.v2". A name that starts with its only dot, such as ".echo", stays
// whole.
std::string FileStem(const char* path)
{
    std::string name = path != nullptr ? path : "";
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

/** Loads the file and calls its entry function for the identifier; null on any failure. */
VST2::AEffect* Instantiate(const char* path, int pluginId, PluginHost::SBundle*& bundle)
{
    bool firstLoad = false;
    bundle = PluginHost::LoadBundle(path, firstLoad);
    if (bundle == nullptr)
        return nullptr;
    // VSTPluginMain is looked up first, with "main" as the fallback for plug-ins that export their
    // entry under that older name.
    auto entry = reinterpret_cast<VST2::PluginEntryProc>(PluginHost::GetBundleFunction(bundle, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<VST2::PluginEntryProc>(PluginHost::GetBundleFunction(bundle, "main"));
    VST2::AEffect* effect = nullptr;
    if (entry != nullptr)
    {
        // A shell asks for the identifier of the wanted sub-plug-in through audioMasterCurrentId
        // while its entry function runs, so the identifier has to go along with this call.
        RunEntryCall(pluginId, [&] { effect = entry(&HostCallback); });
    }
    // A null or foreign record is nothing we can drive.
    if (effect != nullptr && (effect->magic != VST2::kEffectMagic || effect->dispatcher == nullptr))
        effect = nullptr;
    if (effect == nullptr)
    {
        // On failure the bundle is released here and nulled, so a caller owns a bundle exactly
        // when it gets an effect.
        PluginHost::ReleaseBundle(bundle);
        bundle = nullptr;
    }
    return effect;
}

std::string QueryText(VST2::AEffect* effect, VST2::VstInt32 opcode)
{
    char buffer[VST2::kVstStringBufferSize] = {};
    effect->dispatcher(effect, opcode, 0, 0, buffer, 0.0f);
    buffer[sizeof(buffer) - 1] = '\0';
    return buffer;
}

} // namespace

int GetCategoryIndex(VST2::VstIntPtr category, VST2::VstInt32 flags)
{
    // The synth flag outranks the reported category: a plug-in that calls itself an effect but
    // carries the flag still gets 1.
    if ((flags & VST2::effFlagsIsSynth) != 0)
        return 1;
    switch (category)
    {
    case VST2::kPlugCategUnknown: return 13;
    case VST2::kPlugCategEffect: return 0;
    case VST2::kPlugCategSynth: return 1;
    case VST2::kPlugCategAnalysis: return 3;
    case VST2::kPlugCategMastering: return 4;
    case VST2::kPlugCategRoomFx: return 9;
    case VST2::kPlugCategGenerator: return 12;
    default: return 14;
    }
}

VST2::VstIntPtr HostCallback(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32 index,
                             VST2::VstIntPtr value, void* ptr, float)
{
    CVSTPluginAdapter* adapter = AdapterOf(effect);
    // An adapter can be known but not open, during effOpen, a reopening or the closing. Its
    // processor and editor are then left alone, since they may not exist yet or may still belong
    // to the other instance.
    const bool open = adapter != nullptr && adapter->IsOpen();
    switch (opcode)
    {
    case VST2::audioMasterAutomate:
    case VST2::audioMasterBeginEdit:
    case VST2::audioMasterEndEdit:
        if (open)
            if (CVSTHostParamAdapter* param = adapter->GetVSTProcessor().GetParamsAdapter().Find(index))
            {
                if (opcode == VST2::audioMasterAutomate)
                    param->OnAutomate();
                else if (opcode == VST2::audioMasterBeginEdit)
                    param->OnBeginEdit();
                else
                    param->OnEndEdit();
            }
        // The answer depends on the opcode alone: a begin or end of an edit gets 1 even when it
        // was dropped for an unknown index or a plug-in that is not open.
        return opcode == VST2::audioMasterAutomate ? 0 : 1;
    case VST2::audioMasterVersion:
        return VST2::kVstVersion;
    case VST2::audioMasterCurrentId:
        return GetCurrentEntryId();
    case VST2::audioMasterGetTime:
        return open ? reinterpret_cast<VST2::VstIntPtr>(adapter->GetVSTProcessor().GetTimeInfo()) : 0;
    case VST2::audioMasterProcessEvents:
        return open && adapter->GetVSTProcessor().ReceivePluginEvents(static_cast<const VST2::VstEvents*>(ptr)) ? 1 : 0;
    case VST2::audioMasterSizeWindow:
        if (CVSTEditorAdapter* editor = open ? adapter->GetVSTEditor() : nullptr)
        {
            // A plug-in that sends its size no longer needs its rectangle polled from Idle.
            editor->SetPluginResizes(true);
            editor->SetSize(index, static_cast<int>(value));
        }
        return 1;
    case VST2::audioMasterGetSampleRate:
        // Three stages: an open plug-in hears the processor's rate, one being opened hears the
        // rate it is opened with, and one without an adapter hears 44100. A plug-in reopened for
        // 96000 thus reads 96000 inside its effOpen, while the processor still has the old setup.
        // The block size below follows the same order.
        return static_cast<VST2::VstIntPtr>(open      ? adapter->GetVSTProcessor().GetSampleRate()
                                            : adapter ? adapter->GetOpenSampleRate()
                                                      : CVSTAudioProcessor::kOpenSampleRate);
    case VST2::audioMasterGetBlockSize:
        return open      ? adapter->GetVSTProcessor().GetMaxBlockSize()
               : adapter ? adapter->GetOpenBlockSize()
                         : CVSTAudioProcessor::kOpenBlockSize;
    case VST2::audioMasterGetVendorString:
        CopyText(ptr, CVSTPluginAdapter::kVendor);
        return 0;
    case VST2::audioMasterGetProductString:
        CopyText(ptr, CVSTPluginAdapter::kProduct);
        return 0;
    case VST2::audioMasterGetVendorVersion:
        return CVSTPluginAdapter::kVendorVersion;
    case VST2::audioMasterCanDo:
    {
        if (ptr == nullptr)
            return 0;
        const char* text = static_cast<const char*>(ptr);
        for (const char* known : {"sizeWindow", "sendVstEvents", "sendVstMidiEvent", "receiveVstMidiEvent",
                                  "receiveVstEvents", "shellCategory", "sendVstTimeInfo"})
            if (std::strcmp(text, known) == 0)
            {
                // Asking shows the plug-in reports its own resizes.
                if (std::strcmp(known, VST2::HostCanDo::kSizeWindow) == 0)
                    if (CVSTEditorAdapter* editor = open ? adapter->GetVSTEditor() : nullptr)
                        editor->SetPluginResizes(true);
                return 1;
            }
        return 0;
    }
    case VST2::audioMasterGetLanguage:
        return VST2::kVstLangEnglish;
    default:
        (void)index;
        (void)value;
        return 0;
    }
}

CVSTPluginAdapter* CVSTPluginAdapter::Create(const char* path, int pluginId, std::string* error, double sampleRate,
                                             int blockSize)
{
    PluginHost::SBundle* bundle = nullptr;
    VST2::AEffect* effect = Instantiate(path, pluginId, bundle);
    if (effect == nullptr)
    {
        if (error != nullptr)
            *error = "The file holds no VST 2 plug-in that loads.";
        return nullptr;
    }
    // Written as a negated range so that a NaN rate fails it as well. Rate and block size are
    // dropped together: 48000 with a block size of 0 counts as no setup, and the constructor then
    // takes 44100 and 512.
    if (!(sampleRate > 0.0 && sampleRate <= 1e7) || blockSize <= 0)
    {
        sampleRate = 0.0;
        blockSize = 0;
    }
    std::unique_ptr<CVSTPluginAdapter> adapter(
        new CVSTPluginAdapter(effect, bundle, path, pluginId, sampleRate, blockSize));
    // The adapter is already owned here, so a refusal closes the plug-in through the destructor
    // instead of a second clean-up path.
    const std::string refusal = adapter->Init(FileStem(path));
    if (!refusal.empty())
    {
        if (error != nullptr)
            *error = refusal;
        return nullptr; // closed and released by the destructor
    }
    return adapter.release();
}

// Each pair holds an identifier that Create accepts and a name. A plug-in that is no shell gives
// one pair with identifier 0; a file that does not load gives an empty list.
std::vector<std::pair<int, std::string>> CVSTPluginAdapter::ListPlugins(const char* path)
{
    std::vector<std::pair<int, std::string>> plugins;
    PluginHost::SBundle* bundle = nullptr;
    VST2::AEffect* effect = Instantiate(path, 0, bundle);
    if (effect == nullptr)
        return plugins;
    // No adapter stands behind this instance, so the callback has to find 0 here and answer with
    // its defaults.
    effect->resvd1 = 0;
    effect->resvd2 = 0;
    if (effect->dispatcher(effect, VST2::effGetPlugCategory, 0, 0, nullptr, 0.0f) == VST2::kPlugCategShell)
    {
        // A shell lists its sub-plug-ins; a bound keeps a broken one from listing forever.
        for (int i = 0; i < 4096; ++i)
        {
            char name[VST2::kVstStringBufferSize] = {};
            // Each call moves the shell on to its next sub-plug-in, and an identifier of 0 ends
            // the list.
            const VST2::VstIntPtr id = effect->dispatcher(effect, VST2::effShellGetNextPlugin, 0, 0, name, 0.0f);
            if (id == 0)
                break;
            name[sizeof(name) - 1] = '\0';
            plugins.emplace_back(static_cast<int>(id), name);
        }
    }
    else
    {
        effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
        std::string name = QueryText(effect, VST2::effGetEffectName);
        plugins.emplace_back(0, name.empty() ? FileStem(path) : name);
    }
    effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
    // Released after effClose, because the dispatcher just called is code inside the bundle.
    PluginHost::ReleaseBundle(bundle);
    return plugins;
}

// Members are initialised in the order of their declaration, so mSetupKnown has to be declared
// before the opening rate and block size that read it.
CVSTPluginAdapter::CVSTPluginAdapter(VST2::AEffect* effect, PluginHost::SBundle* bundle, std::string path, int pluginId,
                                     double sampleRate, int blockSize)
    : CHostedPluginAdapterBase(DSP::CFilterProductInfo(nullptr, nullptr, nullptr, nullptr, nullptr, 13)),
      mBundle(bundle),
      mEffect(effect),
      mPath(std::move(path)),
      mPluginId(pluginId),
      mSetupKnown(sampleRate > 0.0),
      mOpenSampleRate(mSetupKnown ? sampleRate : CVSTAudioProcessor::kOpenSampleRate),
      mOpenBlockSize(mSetupKnown ? blockSize : CVSTAudioProcessor::kOpenBlockSize)
{
    // Set before effOpen, so that a plug-in asking for rate or block size while it opens gets this
    // adapter's opening values.
    mEffect->resvd1 = reinterpret_cast<VST2::VstIntPtr>(this);
    mEffect->resvd2 = 0;
    Dispatch(VST2::effOpen);
}

// Returns an empty text on success and the reason otherwise. A refusal leaves before the
// processor, preset file and editor are made, which the destructor has to cope with.
std::string CVSTPluginAdapter::Init(const std::string& fallbackName)
{
    // Checked once open, since a plug-in may settle its counts in effOpen, and before anything is
    // allocated or looped over for them.
    if (mEffect->processReplacing == nullptr || (mEffect->flags & VST2::effFlagsCanReplacing) == 0)
        return "The plug-in cannot process in place of its outputs (no processReplacing).";
    std::string refusal = CheckVSTCounts(*mEffect);
    if (!refusal.empty())
        return refusal;
    // Without a known setup the processor runs at its defaults until one comes.
    mProcessor = std::make_unique<CVSTAudioProcessor>(mEffect, &HostCallback, mSetupKnown ? GetOpenSampleRate() : 0.0,
                                                      mSetupKnown ? GetOpenBlockSize() : 0);
    mProcessor->SetReopener(this);
    auto presetFile = std::make_unique<CVSTPresetFile>(mEffect);
    // mPresetFile owns the object; the second pointer keeps its full type, which Reopen needs for
    // Capture, Apply and SetEffect.
    mVSTPresetFile = presetFile.get();
    mPresetFile = std::move(presetFile);
    if ((mEffect->flags & VST2::effFlagsHasEditor) != 0)
    {
        mVSTEditor = std::make_unique<CVSTEditorAdapter>(mEffect);
        mEditor = mVSTEditor.get();
    }
    // Set once processor and editor exist, since the callback uses both without further tests on
    // an open adapter. The queries below may already call back into it.
    mOpen = true;
    const std::string name = QueryText(mEffect, VST2::effGetEffectName);
    mProductInfo.SetName(name.empty() ? fallbackName.c_str() : name.c_str());
    const std::string vendor = QueryText(mEffect, VST2::effGetVendorString);
    mProductInfo.SetRightsNotice(vendor.c_str());
    mProductInfo.SetVendor(vendor.c_str());
    mProductInfo.SetComment(QueryText(mEffect, VST2::effGetProductString).c_str());
    mProductInfo.SetCategory(GetCategoryIndex(Dispatch(VST2::effGetPlugCategory), mEffect->flags));
    for (int i = 0; i < BoundedProgramsCount(*mEffect); ++i)
        mPresets.Add(std::make_unique<CPreset>(mEffect, i));
    return {};
}

CVSTPluginAdapter::~CVSTPluginAdapter()
{
    mEffect->resvd1 = 0; // later calls get the defaults
    mOpen = false;
    // Both editor pointers name one object, so the borrowed one is cleared before the owner
    // destroys it.
    mEditor = nullptr;
    mVSTEditor.reset(); // closes its view while the plug-in is open
    // (A refused plug-in has no processor, presets nor preset file.)
    mPresets.Clear();
    mVSTPresetFile = nullptr;
    mPresetFile.reset();
    // Destroying the processor stops a running plug-in, which has to happen before effClose; the
    // bundle goes last because the effect's code lives in it.
    mProcessor.reset();
    Dispatch(VST2::effClose);
    PluginHost::ReleaseBundle(mBundle);
}

// Builds and checks the new instance beside the old one and exchanges them only when it fits. A
// false return leaves the old instance in place with its former opening rate and block size.
bool CVSTPluginAdapter::Reopen(double sampleRate, int blockSize)
{
    // What the old instance holds, taken before anything changes: its state and, for a plug-in of
    // several programs without chunks (a chunk holds them all), every program.
    Serialization::CMemDataObject state;
    if (!SerializeTo(state))
        return false;
    const bool chunks = (mEffect->flags & VST2::effFlagsProgramChunks) != 0;
    SFXPreset bank;
    // Needed only for several programs without chunks, because the state written above holds the
    // parameters of the current program alone. Capture switches through the programs and returns
    // to the current one with its live values.
    const bool hasBank = !chunks && BoundedProgramsCount(*mEffect) > 1 && mVSTPresetFile->Capture(true, bank);

    PluginHost::SBundle* bundle = nullptr;
    VST2::AEffect* effect = Instantiate(mPath.c_str(), mPluginId, bundle);
    if (effect == nullptr)
        return false;
    const double oldRate = GetOpenSampleRate();
    const int oldBlock = GetOpenBlockSize();
    // Opened while the callback answers the new setup and keeps its events from the old one.
    mOpen = false;
    mOpenSampleRate = sampleRate;
    mOpenBlockSize = blockSize;
    effect->resvd1 = reinterpret_cast<VST2::VstIntPtr>(this);
    effect->resvd2 = 0;
    effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
    constexpr VST2::VstInt32 kShape =
        VST2::effFlagsHasEditor | VST2::effFlagsCanReplacing | VST2::effFlagsProgramChunks | VST2::effFlagsIsSynth;
    // Anything else than the same plug-in of the same shape is not put in its place.
    if (effect->uniqueID != mEffect->uniqueID || effect->numParams != mEffect->numParams ||
        effect->numPrograms != mEffect->numPrograms || effect->numInputs != mEffect->numInputs ||
        effect->numOutputs != mEffect->numOutputs || (effect->flags & kShape) != (mEffect->flags & kShape) ||
        effect->processReplacing == nullptr || !CheckVSTCounts(*effect).empty())
    {
        // The rejected instance is unlinked before it closes, so its last calls get the defaults
        // and cannot touch the adapter still serving the old one.
        effect->resvd1 = 0;
        effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
        PluginHost::ReleaseBundle(bundle);
        mOpenSampleRate = oldRate;
        mOpenBlockSize = oldBlock;
        mOpen = true;
        return false;
    }

    VST2::AEffect* old = mEffect;
    mEffect = effect;
    // Processor, preset file and editor all move over before the old instance closes, since an
    // open editor still has to send effEditClose to it.
    mProcessor->ReplaceEffect(effect, sampleRate, blockSize);
    mVSTPresetFile->SetEffect(effect);
    if (mVSTEditor != nullptr)
        mVSTEditor->ReplaceEffect(effect);
    old->resvd1 = 0;
    old->dispatcher(old, VST2::effClose, 0, 0, nullptr, 0.0f);
    PluginHost::ReleaseBundle(mBundle);
    // Taken over after the old bundle was released; from here the destructor releases the new one.
    mBundle = bundle;

    // The bank goes first because it fills the programs and ends on the new instance's own current
    // one. The state then selects the program that was current before and sets its live values,
    // which a later bank would overwrite.
    if (hasBank)
        mVSTPresetFile->Apply(bank);
    DeSerializeFrom(state);
    mOpen = true;
    return true;
}

// The text lives in this preset's own buffer, so the next call overwrites what an earlier pointer
// shows. Zeroing it first gives an empty name when the plug-in writes nothing.
const char* CVSTPluginAdapter::CPreset::GetName() const
{
    std::memset(mName, 0, sizeof(mName));
    mEffect->dispatcher(mEffect, VST2::effGetProgramNameIndexed, mIndex, -1, mName, 0.0f);
    mName[sizeof(mName) - 1] = '\0';
    return mName;
}

bool CVSTPluginAdapter::CPreset::Load()
{
    // Tested against the count at the time of loading, not the one the preset was made under.
    if (mIndex >= BoundedProgramsCount(*mEffect))
        return false;
    return mEffect->dispatcher(mEffect, VST2::effSetProgram, 0, mIndex, nullptr, 0.0f) != 0;
}

bool CVSTPluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool ok = WriteStateHead(stream, 2, *mProcessor);
    // The write stands left of "&& ok" here and below, so the remaining fields are still written
    // after one has failed; the chunk write alone also depends on its own check.
    ok = stream.WriteInt("uniqueID", mEffect->uniqueID) && ok;
    if ((mEffect->flags & VST2::effFlagsProgramChunks) != 0)
    {
        void* data = nullptr;
        // Index 0 asks for the chunk of the whole bank. The memory stays the plug-in's, so it is
        // written out before any further call to it.
        const VST2::VstIntPtr size = Dispatch(VST2::effGetChunk, 0, 0, &data);
        // The sign is tested before the cast, which would turn -1 into a huge size. An empty chunk
        // passes even with a null pointer; an invalid one is left out and makes the result false.
        const bool valid = size >= 0 && static_cast<std::size_t>(size) <= PluginHost::kMaxHostedStateBytes &&
                           (data != nullptr || size == 0);
        ok = valid && stream.WriteBinary("chunk", data, static_cast<std::uint64_t>(size)) && ok;
    }
    // With a chunk as well: a chunk may leave parameters out, which the restore sets from these.
    for (int i = 0; i < mProcessor->GetParamsCount(); ++i)
        ok = stream.WriteDouble(("p" + std::to_string(i)).c_str(), mProcessor->GetParamValue(i)) && ok;
    ok = stream.WriteInt("programNumber", static_cast<int>(Dispatch(VST2::effGetProgram))) && ok;
    char name[VST2::kVstStringBufferSize] = {};
    Dispatch(VST2::effGetProgramName, 0, 0, name);
    name[sizeof(name) - 1] = '\0';
    ok = stream.WriteString("programName", name) && ok;
    return ok;
}

// Restores in a fixed order: identity, bypass, program, chunk, program name, then single
// parameters. Missing items do not stop it but make the result false, unless the stream's mode
// flag is set.
bool CVSTPluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // The identity first: a state of another plug-in changes nothing, not even the bypass.
    int uniqueID = 0;
    const bool hasID = stream.ReadInt("uniqueID", uniqueID);
    if (hasID && uniqueID != mEffect->uniqueID)
        return false;
    int version = 2;
    // A missing version means 1 on a stream without the mode flag and 2 on one with it. Version 1
    // skips the program number and name, and its chunk is sent as that of a single program.
    if (!stream.ReadInt("version", version) && !stream.GetModeFlag())
        version = 1;
    const bool hasBypass = ReadBypass(stream, *mProcessor);
    bool complete = hasBypass && hasID;
    // The program first: a plug-in may load the program's stored state when it is selected, which
    // would undo the chunk.
    int program = 0;
    if (version > 1 && stream.ReadInt("programNumber", program))
        Dispatch(VST2::effSetProgram, 0, program);
    if ((mEffect->flags & VST2::effFlagsProgramChunks) != 0)
    {
        std::vector<char> chunk;
        const bool hasChunk = PluginHost::ReadBoundedBinary(stream, "chunk", chunk);
        complete = complete && hasChunk;
        if (!chunk.empty())
        {
            // A zero byte after it, not counted: plug-ins that keep their state as text read it as
            // a C string.
            const auto size = static_cast<VST2::VstIntPtr>(chunk.size());
            chunk.push_back('\0');
            // Index 1 sets one program's chunk and 0 the whole bank's, matching the index 0 that
            // SerializeTo reads with.
            Dispatch(VST2::effSetChunk, version < 2 ? 1 : 0, size, chunk.data());
        }
    }
    if (version > 1)
    {
        char* name = nullptr;
        if (stream.ReadString("programName", name) && name != nullptr)
        {
            // One character longer than strncpy may fill, so the zero at the end survives a name
            // that is cut.
            char field[VST2::kVstMaxProgNameLen + 1] = {};
            std::strncpy(field, name, VST2::kVstMaxProgNameLen);
            Dispatch(VST2::effSetProgramName, 0, 0, field);
        }
        // ReadString hands over an array to free; when it gave none, the pointer is still null and
        // the delete does nothing.
        delete[] name;
    }
    // After the chunk, the values it left out: the program selected before it set them to its own.
    // A chunk plug-in's state of an older version holds none and stays complete without them.
    const bool chunks = (mEffect->flags & VST2::effFlagsProgramChunks) != 0;
    for (int i = 0; i < mProcessor->GetParamsCount(); ++i)
    {
        double value = 0.0;
        if (stream.ReadDouble(("p" + std::to_string(i)).c_str(), value))
        {
            // Values the chunk already restored are not sent again. The stored number came from
            // GetParamValue, so an unchanged parameter compares exactly equal.
            if (value != mProcessor->GetParamValue(i))
                mProcessor->SetParamValue(i, value);
        }
        else if (!chunks)
        {
            complete = false;
        }
    }
    return complete || stream.GetModeFlag();
}

CVSTPresetFile::CVSTPresetFile(VST2::AEffect* effect) : CHostedPresetFile("*.fxp;*.fxb", ".vst"), mEffect(effect)
{
}

bool CVSTPresetFile::Load(const char* path)
{
    std::vector<char> bytes;
    SFXPreset preset;
    if (!ReadPresetBytes(path, bytes) || !ReadFXPreset(bytes.data(), bytes.size(), preset))
        return false;
    return Apply(preset);
}

bool CVSTPresetFile::Apply(const SFXPreset& preset)
{
    // A preset of another plug-in is not sent; nor is a kind the plug-in cannot take.
    const bool chunks = (mEffect->flags & VST2::effFlagsProgramChunks) != 0;
    // An opaque preset carries a chunk and the other kind carries parameter values, so the kind
    // has to match the plug-in's chunk flag in both directions.
    if (preset.fxID != mEffect->uniqueID || preset.opaque != chunks)
        return false;
    // Writes into whichever program is selected, so the caller selects first. The shorter count
    // wins: 20 values for a plug-in of 16 parameters send 16.
    auto sendProgram = [this](const SFXPreset::SProgram& program) {
        char name[VST2::kVstMaxProgNameLen + 1] = {};
        std::strncpy(name, program.name.c_str(), VST2::kVstMaxProgNameLen);
        Dispatch(VST2::effSetProgramName, 0, 0, name);
        const int count = std::min(static_cast<int>(program.params.size()), BoundedParamsCount(*mEffect));
        for (int i = 0; i < count; ++i)
            SendParamValue(mEffect, i, program.params[static_cast<size_t>(i)]);
    };
    if (preset.opaque)
    {
        // With a zero byte after it, as from a state.
        std::vector<char> chunk(preset.chunk.begin(), preset.chunk.end());
        chunk.push_back('\0');
        // The size passed is that of the preset's chunk, without the added zero. Index 0 stands
        // for a bank and 1 for a single program.
        Dispatch(VST2::effSetChunk, preset.bank ? 0 : 1, static_cast<VST2::VstIntPtr>(preset.chunk.size()),
                 chunk.data());
        // The name is sent apart only for a single program; a bank chunk is left to bring its own.
        if (!preset.bank)
        {
            char name[VST2::kVstMaxProgNameLen + 1] = {};
            std::strncpy(name, preset.programName.c_str(), VST2::kVstMaxProgNameLen);
            Dispatch(VST2::effSetProgramName, 0, 0, name);
        }
        return true;
    }
    if (!preset.bank)
    {
        // Relies on at least one program being there; Capture puts exactly one into a preset that
        // is no bank.
        sendProgram(preset.programs.front());
        return true;
    }
    // The current program is filled last, so no switch follows its values. With four programs and
    // 2 current, the order is 0, 1, 3, then 2. With two programs in the file and 5 current, 0 and
    // 1 are filled and 5 is merely selected again.
    const auto current = static_cast<int>(Dispatch(VST2::effGetProgram));
    // Programs past the plug-in's own are not sent.
    const int count = std::min(static_cast<int>(preset.programs.size()), BoundedProgramsCount(*mEffect));
    for (int i = 0; i < count; ++i)
    {
        if (i == current)
            continue;
        Dispatch(VST2::effSetProgram, 0, i);
        sendProgram(preset.programs[static_cast<size_t>(i)]);
    }
    if (count > 0)
    {
        Dispatch(VST2::effSetProgram, 0, current);
        if (current >= 0 && current < count)
            sendProgram(preset.programs[static_cast<size_t>(current)]);
    }
    return true;
}

bool CVSTPresetFile::Save(const char* path)
{
    if (path == nullptr)
        return false;
    const std::string text = path;
    const size_t dot = text.rfind('.');
    SFXPreset preset;
    // Only a path ending in exactly ".fxb" saves a bank; ".fxp", ".FXB" or no extension saves the
    // current program.
    if (!Capture(dot != std::string::npos && text.find('/', dot) == std::string::npos && text.substr(dot) == ".fxb",
                 preset))
        return false;
    return WritePresetBytes(path, WriteFXPreset(preset));
}

// Fills the preset from the plug-in's present state. For a bank without chunks it has to switch
// the plug-in through its programs, since names and values are read from the selected one.
bool CVSTPresetFile::Capture(bool bank, SFXPreset& preset)
{
    preset.bank = bank;
    preset.fxID = mEffect->uniqueID;
    preset.fxVersion = mEffect->version;
    auto currentProgram = [this]() {
        SFXPreset::SProgram program;
        char name[VST2::kVstStringBufferSize] = {};
        Dispatch(VST2::effGetProgramName, 0, 0, name);
        name[sizeof(name) - 1] = '\0';
        program.name = std::string(name).substr(0, 27);
        for (int i = 0; i < BoundedParamsCount(*mEffect); ++i)
            program.params.push_back(mEffect->getParameter(mEffect, i));
        return program;
    };
    if ((mEffect->flags & VST2::effFlagsProgramChunks) != 0)
    {
        preset.opaque = true;
        void* data = nullptr;
        const VST2::VstIntPtr size = Dispatch(VST2::effGetChunk, preset.bank ? 0 : 1, 0, &data);
        // No chunk is no preset: nothing is written.
        if (size <= 0 || data == nullptr || static_cast<std::size_t>(size) > PluginHost::kMaxHostedStateBytes)
            return false;
        preset.chunk.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
        // One field with two meanings: the number of programs for a bank, the number of parameters
        // for a single program.
        preset.numPrograms = preset.bank ? BoundedProgramsCount(*mEffect) : BoundedParamsCount(*mEffect);
        preset.programName = currentProgram().name;
    }
    else if (!preset.bank)
    {
        preset.programs.push_back(currentProgram());
    }
    else
    {
        // Taken before the first switch, because selecting another program may discard edits not
        // stored in this one. With three programs and 1 current, 0 is selected and read, the
        // snapshot stands in for 1, and 2 is selected and read.
        const SFXPreset::SProgram snapshot = currentProgram();
        const auto current = static_cast<int>(Dispatch(VST2::effGetProgram));
        for (int i = 0; i < BoundedProgramsCount(*mEffect); ++i)
        {
            if (i == current)
            {
                preset.programs.push_back(snapshot);
                continue;
            }
            Dispatch(VST2::effSetProgram, 0, i);
            preset.programs.push_back(currentProgram());
        }
        // A negative answer names no program to go back to, so the selection then stays where the
        // loop left it.
        if (current >= 0)
            Dispatch(VST2::effSetProgram, 0, current);
        // Unsaved changes of the current program survive the switching.
        char name[VST2::kVstMaxProgNameLen + 1] = {};
        std::strncpy(name, snapshot.name.c_str(), VST2::kVstMaxProgNameLen);
        Dispatch(VST2::effSetProgramName, 0, 0, name);
        // Written after the program is selected again, since that selection may load its stored
        // values over the live ones.
        for (int i = 0; i < static_cast<int>(snapshot.params.size()); ++i)
            SendParamValue(mEffect, i, snapshot.params[static_cast<size_t>(i)]);
    }
    return true;
}

} // namespace Velmor::Audio::VSTHost
