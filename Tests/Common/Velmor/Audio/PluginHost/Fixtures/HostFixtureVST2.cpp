// Small VST 2 plug-ins for the hosting tests, on our own declarations: mono, the input delayed by
// 7 samples times parameter 0 ("Gain", default 0.5), four programs of two parameters (the hostile
// one with an editor of 300 by 200 when asked). Built four
// times: with parameters as state, with chunks (FIXTURE_CHUNKS), as a shell of two
// (FIXTURE_SHELL), and as a plug-in that misbehaves as the test asks (FIXTURE_HOSTILE).
#include "FixtureVST2Counters.h"

#include "Platform/VST2/AEffect.h"
#include "Platform/VST2/Opcodes.h"
#include "Platform/VST2/Structs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace Velmor::Platform::VST2;

namespace
{

// One set for the whole module: every instance adds to the same counters, and nothing here sets
// them back to zero, so counts run on from one instance to the next.
SFixtureVST2Counters gCounters{};
// reloadOnSetProgram, inputsOnResume and chunkLeavesLastParam are read in all four builds; the
// other switches matter only where FIXTURE_HOSTILE is defined.
SFixtureVST2Hostile gHostile{};
AEffect* gLastEffect = nullptr; // the newest instance, for the edit hook
constexpr int kLatency = 7;
constexpr int kPrograms = 4;
constexpr int kParams = 2;

struct SFixture
{
    AEffect effect{};
    audioMasterCallback host = nullptr;
    float params[kPrograms][kParams] = {};
    // Written only by MakePlugin, so a reload throws away whatever the host has set in that
    // program since: parameter 0 goes back to 0.5 and parameter 1 to 0.
    float stored[kPrograms][kParams] = {}; // what selecting a program brings back when it reloads
    char names[kPrograms][32] = {};
    int program = 0;
    float history[kLatency] = {};
    int position = 0;
    // effGetChunk hands out a pointer into this buffer, so the bytes belong to the instance and
    // hold until the next effGetChunk or effClose. Eight floats make 32 bytes for the whole bank.
    float chunk[kPrograms * kParams] = {};
    ERect rect{0, 0, 200, 300}; // the editor's: 300 by 200
};

// Valid only for effects made by MakePlugin. The shell keeps an SShell in object and has a
// dispatcher of its own.
SFixture* Of(AEffect* effect)
{
    return static_cast<SFixture*>(effect->object);
}

// A long name fills the whole 256 bytes a host should have given.
void Text(void* ptr, const char* text)
{
#ifdef FIXTURE_HOSTILE
    if (gHostile.longNames)
    {
        std::memset(ptr, 'L', 255);
        static_cast<char*>(ptr)[255] = '\0';
        return;
    }
#endif
    std::strcpy(static_cast<char*>(ptr), text);
}

VstIntPtr Dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    SFixture& self = *Of(effect);
    switch (opcode)
    {
    case effOpen:
        // Kept as its settings until it is told others.
        gCounters.sampleRateDuringOpen = self.host(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0);
        gCounters.blockSizeDuringOpen = self.host(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0);
        // What the host answered here is the starting point; effSetSampleRate and effSetBlockSize
        // overwrite it later. ProcessReplacing measures its blocks against announcedBlock, so the
        // answer given during effOpen already counts as an announcement.
        gCounters.toldSampleRate = static_cast<double>(gCounters.sampleRateDuringOpen);
        gCounters.announcedBlock = static_cast<int>(gCounters.blockSizeDuringOpen);
        gCounters.vendorVersion = self.host(effect, audioMasterGetVendorVersion, 0, 0, nullptr, 0);
        self.host(effect, audioMasterGetVendorString, 0, 0, gCounters.vendor, 0);
        self.host(effect, audioMasterGetProductString, 0, 0, gCounters.product, 0);
        return 0;
    case effClose:
        // Closing an older instance leaves the edit hook on the newest one. Closing the newest
        // leaves none, even while older ones live on.
        if (gLastEffect == effect)
            gLastEffect = nullptr;
        // The AEffect lies inside the object, so neither self nor effect may be touched after
        // this.
        delete &self;
        return 0;
    case effSetProgram:
        // Judged by the count the effect reports, while the selection below is judged by the four
        // programs really stored. With 1000 programs reported, value 10 is not counted as out of
        // range, yet the selection stays where it was.
        if (value < 0 || value >= effect->numPrograms)
            ++gCounters.outOfRangePrograms;
        if (value >= 0 && value < kPrograms)
        {
            self.program = static_cast<int>(value);
            if (gHostile.reloadOnSetProgram)
                std::copy(self.stored[self.program], self.stored[self.program] + kParams, self.params[self.program]);
        }
        return 0;
    case effGetProgram:
        return self.program;
    case effSetProgramName:
        // At most 24 bytes are written into the 32. The last eight stay zero from construction, so
        // a name of 30 characters keeps its first 24 and is still terminated.
        std::strncpy(self.names[self.program], static_cast<const char*>(ptr), 24);
        return 0;
    case effGetProgramName:
        Text(ptr, self.names[self.program]);
        return 0;
    case effGetProgramNameIndexed:
        if (index < 0 || index >= kPrograms)
            return 0;
        Text(ptr, self.names[index]);
        return 1;
    case effGetParamName:
        Text(ptr, index == 0 ? "Gain" : "Other");
        return 0;
    case effGetParamDisplay:
        // "Other" shows nothing, so the host formats it itself.
        if (index == 0)
            std::snprintf(static_cast<char*>(ptr), 16, "%.3f", self.params[self.program][0]);
        return 0;
    case effGetParamLabel:
        Text(ptr, index == 0 ? "x" : "");
        return 0;
    case effSetSampleRate:
        gCounters.toldSampleRate = opt;
        // Counts a setting that arrives between resume and suspend. The flag is shared by the
        // module, so it tells the last effMainsChanged of whichever instance got one.
        gCounters.settingsWhileResumed += gCounters.resumed ? 1 : 0;
        return 0;
    case effSetBlockSize:
        gCounters.announcedBlock = static_cast<int>(value);
        gCounters.settingsWhileResumed += gCounters.resumed ? 1 : 0;
        return 0;
    case effProcessEvents:
    {
        const auto* events = static_cast<const VstEvents*>(ptr);
        // Sixteen events are kept in total, not per call; later ones are dropped, though the
        // answer is still 1.
        for (int i = 0; i < events->numEvents && gCounters.eventsCount < 16; ++i)
        {
            // Ties the event to the block it precedes: an event that arrives after two process
            // calls is stored with 2, and so belongs to the third.
            gCounters.eventBeforeCall[gCounters.eventsCount] = gCounters.processCalls;
            gCounters.eventDelta[gCounters.eventsCount++] = events->events[i]->deltaFrames;
        }
        return 1;
    }
    case effMainsChanged:
        gCounters.resumed = value != 0;
        // Changes the input count after the host may already have read it and sized its buffers,
        // and leaves it changed on suspend.
        if (value != 0 && gHostile.inputsOnResume != 0)
            effect->numInputs = gHostile.inputsOnResume;
        // Nothing from before the suspend may sound after it. The position can stay where it is,
        // since all seven slots are now equal.
        if (value != 0)
            std::fill(self.history, self.history + kLatency, 0.0f);
        return 0;
    case effSetSpeakerArrangement:
    {
        // The inputs' arrangement comes as a pointer packed in the integer argument, the outputs'
        // in ptr. Both are recorded before the answer, so a refused request shows in the counters
        // too.
        const auto* inputs = reinterpret_cast<const VstSpeakerArrangement*>(value);
        const auto* outputs = static_cast<const VstSpeakerArrangement*>(ptr);
        gCounters.speakerInputs = inputs->numChannels;
        gCounters.speakerOutputs = outputs->numChannels;
        gCounters.speakerInputType = inputs->type;
        gCounters.speakerOutputType = outputs->type;
        // Stereo on either side is refused; mono or no channels at all is accepted.
        return inputs->numChannels <= 1 && outputs->numChannels <= 1 ? 1 : 0;
    }
    case effGetChunk:
    {
        // The buffer is filled afresh on each request, program after program: parameter 1 of
        // program 2 lies at 2 * 2 + 1 = 5.
        for (int p = 0; p < kPrograms; ++p)
            std::copy(self.params[p], self.params[p] + kParams, self.chunk + p * kParams);
        // Index 0 asks for the whole bank, 32 bytes; any other index for the current program
        // alone, 8 bytes from program * 2 onwards.
        if (index == 0)
        {
            *static_cast<void**>(ptr) = self.chunk;
            return sizeof(self.chunk);
        }
        *static_cast<void**>(ptr) = self.chunk + self.program * kParams;
        return sizeof(float) * kParams;
    }
    case effSetChunk:
    {
        const auto* data = static_cast<const float*>(ptr);
        // With the switch on, only parameter 0 is taken over and parameter 1 keeps its old value,
        // while the answer still says the chunk was accepted.
        const int carried = gHostile.chunkLeavesLastParam ? kParams - 1 : kParams;
        // A chunk must have exactly the size effGetChunk gives for the same index, 32 or 8 bytes.
        // Anything else answers 0 and changes nothing.
        if (index == 0 && value == sizeof(self.chunk))
            for (int p = 0; p < kPrograms; ++p)
                std::copy(data + p * kParams, data + p * kParams + carried, self.params[p]);
        else if (index == 1 && value == sizeof(float) * kParams)
            std::copy(data, data + carried, self.params[self.program]);
        else
            return 0;
        return 1;
    }
    case effGetEffectName:
        Text(ptr, "Fixture VST2");
        return 1;
    case effGetVendorString:
        Text(ptr, "Velmor Fixtures");
        return 1;
    case effGetProductString:
        Text(ptr, "");
        return 1;
    case effGetPlugCategory:
        return kPlugCategEffect;
    case effCanDo:
        return std::strcmp(static_cast<const char*>(ptr), "receiveVstTimeInfo") == 0 ? 1 : 0;
    case effGetTailSize:
        return 0;
    case effGetVstVersion:
        return kVstVersion;
#ifdef FIXTURE_HOSTILE
    case effEditGetRect:
        ++gCounters.editRects;
        *static_cast<ERect**>(ptr) = &self.rect;
        return 1;
    case effEditOpen:
        // No window is made in the parent; the pointer is only kept for the test to compare.
        gCounters.editParent = ptr;
        if (gHostile.editorSizeWindow == 1)
        {
            // The rectangle changes before the host is called, so a host that asks for it again
            // from within the call already reads 400 by 300.
            self.rect = ERect{0, 0, 300, 400};
            self.host(effect, audioMasterSizeWindow, 400, 300, nullptr, 0.0f);
        }
        else if (gHostile.editorSizeWindow == 2)
            self.host(effect, audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0.0f);
        return 1;
    case effEditIdle:
        ++gCounters.editIdles;
        return 0;
#endif
    default:
        (void)opt;
        return 0;
    }
}

// Works on the first channel only, whatever channel counts the effect reports.
void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    SFixture& self = *Of(effect);
    ++gCounters.processCalls;
    gCounters.largestBlock = std::max(gCounters.largestBlock, static_cast<int>(frames));
    if (frames > gCounters.announcedBlock)
        ++gCounters.blocksBeyondAnnounced;
    // A host may answer no time at all; the counters then keep the last one seen.
    if (auto* time = reinterpret_cast<VstTimeInfo*>(self.host(effect, audioMasterGetTime, 0, 0x2602, nullptr, 0)))
    {
        gCounters.tempo = time->tempo;
        gCounters.ppq = time->ppqPos;
        gCounters.timeFlags = time->flags;
    }
    // Read once, so a whole block is scaled by one gain.
    const float gain = self.params[self.program][0];
    for (VstInt32 n = 0; n < frames; ++n)
    {
        // Taken before the output is written, because both pointers may name the same buffer.
        const float x = inputs[0][n];
        // The slot at position holds the sample of seven frames ago. A 1.0 arriving at frame 0
        // goes into slot 0; the position runs through 1 to 6 and is back at 0 in frame 7, where
        // the output is 0.5 * 1.0 = 0.5.
        outputs[0][n] = gain * self.history[self.position];
        self.history[self.position] = x;
        self.position = (self.position + 1) % kLatency;
    }
}

void SetParameter(AEffect* effect, VstInt32 index, float value)
{
    // Written as a negation so that NaN, which fails both comparisons, is counted too. The value
    // is stored as it came, without clamping.
    if (!(value >= 0.0f && value <= 1.0f))
        ++gCounters.outOfRangeValues;
    if (index >= 0 && index < kParams)
        Of(effect)->params[Of(effect)->program][index] = value;
}

float GetParameter(AEffect* effect, VstInt32 index)
{
    return index >= 0 && index < kParams ? Of(effect)->params[Of(effect)->program][index] : 0.0f;
}

// Fills in the well-behaved effect first and then lets the hostile settings override it, so those
// must be set before the host loads the plug-in. The instance belongs to the host until it sends
// effClose.
AEffect* MakePlugin(audioMasterCallback host, VstInt32 uniqueID)
{
    auto* self = new SFixture;
    self->host = host;
    AEffect& e = self->effect;
    e.magic = kEffectMagic;
    e.dispatcher = &Dispatcher;
    e.setParameter = &SetParameter;
    e.getParameter = &GetParameter;
    e.processReplacing = &ProcessReplacing;
    e.numPrograms = kPrograms;
    e.numParams = kParams;
    e.numInputs = 1;
    e.numOutputs = 1;
    e.flags = effFlagsCanReplacing;
#ifdef FIXTURE_CHUNKS
    e.flags |= effFlagsProgramChunks;
#endif
    e.initialDelay = kLatency;
    e.uniqueID = uniqueID;
    e.version = 0x010203;
    e.object = self;
#ifdef FIXTURE_HOSTILE
    if (gHostile.chunks)
        e.flags |= effFlagsProgramChunks;
    if (gHostile.editor)
        e.flags |= effFlagsHasEditor;
    // The pointer and its flag go together, so that the effect is consistent in saying it cannot
    // replace.
    if (gHostile.noReplacing)
    {
        e.processReplacing = nullptr;
        e.flags &= ~effFlagsCanReplacing;
    }
    // Only the reported numbers change, not the storage: with numParams at 5000 the effect still
    // holds two, and GetParameter answers 0 for index 2 and up. A count of 0 means "leave as it
    // is", so zero itself cannot be reported this way.
    for (auto [field, count] : {std::pair{&e.numParams, gHostile.numParams}, std::pair{&e.numPrograms, gHostile.numPrograms},
                                std::pair{&e.numInputs, gHostile.numInputs}, std::pair{&e.numOutputs, gHostile.numOutputs},
                                std::pair{&e.initialDelay, gHostile.initialDelay}})
        if (count != 0)
            *field = count;
#endif
    // Runs over the real array size, not e.numPrograms, which may just have been overridden.
    for (int p = 0; p < kPrograms; ++p)
    {
        self->params[p][0] = 0.5f;
        self->stored[p][0] = 0.5f;
        std::snprintf(self->names[p], sizeof(self->names[p]), "Program %d", p + 1);
    }
    gLastEffect = &e;
    return &e;
}

#if defined(FIXTURE_SHELL) || defined(FIXTURE_HOSTILE)
// The container a host gets when it names no plug-in. It only lists what can be loaded and has its
// own count of how far the listing has come.
struct SShell
{
    AEffect effect{};
    int next = 0;
};

VstIntPtr ShellDispatcher(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    auto* shell = static_cast<SShell*>(effect->object);
    switch (opcode)
    {
    case effGetPlugCategory:
        return kPlugCategShell;
    case effShellGetNextPlugin:
    {
        static const char* kNames[] = {"Shell A", "Shell B"};
        static const VstInt32 kIds[] = {MakeFourCC('F', 's', 'a', '1'), MakeFourCC('F', 's', 'a', '2')};
        // Each call moves one entry on: Shell A, Shell B, then 0 for the end. Nothing rewinds it,
        // so a second listing needs a new shell.
        if (shell->next >= 2)
            return 0;
        Text(ptr, kNames[shell->next]);
        return kIds[shell->next++];
    }
    case effClose:
        delete shell;
        return 0;
    default:
        return 0;
    }
}

AEffect* ShellEntry(audioMasterCallback host)
{
    // Asked with a null effect, since none exists yet. Zero gets the container; one of the two
    // listed ids gets a real plug-in with that id; any other gets null.
    const VstIntPtr wanted = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0);
    if (wanted == 0)
    {
        auto* shell = new SShell;
        shell->effect.magic = kEffectMagic;
        shell->effect.dispatcher = &ShellDispatcher;
        shell->effect.object = shell;
        return &shell->effect;
    }
    if (wanted != MakeFourCC('F', 's', 'a', '1') && wanted != MakeFourCC('F', 's', 'a', '2'))
        return nullptr;
    return MakePlugin(host, static_cast<VstInt32>(wanted));
}
#endif

} // namespace

extern "C" {

__attribute__((visibility("default"))) SFixtureVST2Counters* VelmorFixtureVST2Counters()
{
    return &gCounters;
}

__attribute__((visibility("default"))) SFixtureVST2Hostile* VelmorFixtureVST2Hostile()
{
    return &gHostile;
}

// The newest instance edits a parameter as its editor would: begin, set and automate, end.
__attribute__((visibility("default"))) void VelmorFixtureVST2Edit(int index, float value)
{
    if (gLastEffect == nullptr)
        return;
    audioMasterCallback host = Of(gLastEffect)->host;
    host(gLastEffect, audioMasterBeginEdit, index, 0, nullptr, 0.0f);
    SetParameter(gLastEffect, index, value);
    // The value is set before the host is told, so a host that calls getParameter from this
    // callback reads the new one.
    host(gLastEffect, audioMasterAutomate, index, 0, nullptr, value);
    host(gLastEffect, audioMasterEndEdit, index, 0, nullptr, 0.0f);
}

__attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    gCounters.versionDuringEntry = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0);
#ifdef FIXTURE_SHELL
    return ShellEntry(host);
#elif defined(FIXTURE_HOSTILE)
    // Looked up at each entry, so one loaded module can serve as shell or as plain effect by
    // turns.
    if (gHostile.shell)
        return ShellEntry(host);
    return MakePlugin(host, MakeFourCC('F', 'x', 'h', '1'));
#elif defined(FIXTURE_CHUNKS)
    return MakePlugin(host, MakeFourCC('F', 'x', 'c', '1'));
#else
    return MakePlugin(host, MakeFourCC('F', 'x', 'g', '1'));
#endif
}
}
