/*
 * Names the numbers and strings that a VST 2.4 host and plug-in exchange. The two opcode enums
 * cover the two directions of calls: AEffectOpcodes go through AEffect::dispatcher,
 * AudioMasterOpcodes through the audioMasterCallback given to the plug-in's entry point. The
 * smaller enums hold values carried by some of those calls, and the two namespaces hold the
 * strings for the "can do" queries. All of it is binary interface: plug-ins are built separately,
 * so a changed number or spelling still compiles but is misunderstood at run time.
 */
#pragma once

#include "Platform/VST2/AEffect.h"

namespace Velmor::Platform::VST2
{

/** Dispatcher opcodes, host to plug-in. Deprecated numbers keep their places so the rest line up. */
enum AEffectOpcodes : VstInt32
{
    // Each name takes the previous value plus one, so adding or removing an entry shifts all that
    // follow. The numbered comments are checkpoints: effMainsChanged, two after 10, is 12.
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    // The rate travels in the dispatcher's float argument opt, whereas effSetBlockSize passes its
    // frame count in value.
    effSetSampleRate, // 10
    effSetBlockSize,
    // value 1 switches processing on and 0 switches it off.
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop, // 20
    effEditSleep,
    effIdentify,
    effGetChunk,
    // The plug-in stores the address of its own data through ptr and returns the byte count; index
    // chooses the whole bank (0) or the current program (1).
    effSetChunk,
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram, // 30
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    // Answered with a VstPlugCategory value.
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun, // 40
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific, // 50
    // ptr carries one of the PlugCanDo strings.
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp, // 60
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    // Asked repeatedly of a shell plug-in: each call returns the next contained plug-in's ID and
    // writes its name to ptr, until 0 ends the list.
    effShellGetNextPlugin, // 70
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    // value is a VstProcessPrecision; 64 bits concerns plug-ins that set
    // effFlagsCanDoubleReplacing.
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    // Counts on from 70 to 79, a quick check that no entry above was lost.
    effGetNumMidiOutputChannels,
};

/** Host-callback opcodes, plug-in to host. */
enum AudioMasterOpcodes : VstInt32
{
    audioMasterAutomate = 0,
    // Plug-ins commonly ask this from inside their entry point, before an AEffect exists, so the
    // callback must cope with a null effect.
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected,
    // 5 is unused
    audioMasterWantMidi = 6,
    // The explicit 6 above restarts the count after the gap, making this 7 and audioMasterTempoAt
    // 10.
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt, // 10
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug, // 20
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    // Answered with a VstProcessLevels value, and the next opcode with a VstAutomationStates
    // value.
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate, // 30
    audioMasterGetOutputSpeakerArrangement,
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    // ptr carries one of the HostCanDo strings.
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow, // 40
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,
    audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement,
};

// Tells the plug-in which kind of thread or pass it is being called from, so it can for instance
// avoid blocking work at the realtime level.
enum VstProcessLevels : VstInt32
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline,
};

enum VstAutomationStates : VstInt32
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff,
    kVstAutomationRead,
    kVstAutomationWrite,
    kVstAutomationReadWrite,
};

// Answers of audioMasterGetLanguage. Counting starts at 1, so a host's default answer of 0 matches
// no language here.
enum VstHostLanguage : VstInt32
{
    kVstLangEnglish = 1,
    kVstLangGerman,
    kVstLangFrench,
    kVstLangItalian,
    kVstLangSpanish,
    kVstLangJapanese,
};

// Selects the sample type: 32 goes with the float buffers of processReplacing, 64 with the double
// buffers of processDoubleReplacing.
enum VstProcessPrecision : VstInt32
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64,
};

/** effCanDo strings asked of a plug-in. */
namespace PlugCanDo
{
// Matched as text by the receiver, so spelling and case must stay exact.
inline constexpr const char* kSendVstEvents = "sendVstEvents";
inline constexpr const char* kSendVstMidiEvent = "sendVstMidiEvent";
inline constexpr const char* kReceiveVstEvents = "receiveVstEvents";
inline constexpr const char* kReceiveVstMidiEvent = "receiveVstMidiEvent";
inline constexpr const char* kReceiveVstTimeInfo = "receiveVstTimeInfo";
inline constexpr const char* kOffline = "offline";
inline constexpr const char* kMidiProgramNames = "midiProgramNames";
inline constexpr const char* kBypass = "bypass";
} // namespace PlugCanDo

/** audioMasterCanDo strings asked of a host. */
namespace HostCanDo
{
// Some names repeat those in PlugCanDo with the same text, but here the question is about the
// host; the namespaces keep the two sets apart.
inline constexpr const char* kSendVstEvents = "sendVstEvents";
inline constexpr const char* kSendVstMidiEvent = "sendVstMidiEvent";
inline constexpr const char* kSendVstTimeInfo = "sendVstTimeInfo";
inline constexpr const char* kReceiveVstEvents = "receiveVstEvents";
inline constexpr const char* kReceiveVstMidiEvent = "receiveVstMidiEvent";
inline constexpr const char* kReportConnectionChanges = "reportConnectionChanges";
inline constexpr const char* kAcceptIOChanges = "acceptIOChanges";
inline constexpr const char* kSizeWindow = "sizeWindow";
inline constexpr const char* kOffline = "offline";
inline constexpr const char* kOpenFileSelector = "openFileSelector";
inline constexpr const char* kCloseFileSelector = "closeFileSelector";
inline constexpr const char* kStartStopProcess = "startStopProcess";
inline constexpr const char* kShellCategory = "shellCategory";
inline constexpr const char* kSendVstMidiEventFlagIsRealtime = "sendVstMidiEventFlagIsRealtime";
} // namespace HostCanDo

} // namespace Velmor::Platform::VST2
