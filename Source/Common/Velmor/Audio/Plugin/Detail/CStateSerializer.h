#pragma once

#include "Velmor/Audio/DSP/Setup/IAudioInit.h"
#include "Velmor/Audio/Plugin/Detail/CInputHandOver.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

namespace Velmor::Serialization
{
class IReadDataStream;
class ISerializable;
class IWriteDataStream;
} // namespace Velmor::Serialization

namespace Velmor::System
{
class CCriticalSection;
}

namespace Velmor::Audio::Plugin
{
class CAudioPluginDefaultSettings;
class CAudioPluginModel;
class CMIDIController;
class IPluginGUI;
} // namespace Velmor::Audio::Plugin

namespace Velmor::Audio::Plugin::Detail
{

class CPresetStore;

/** The plug-in state ("version" 4) over what the internals hold: the preset identity, the MIDI
    settings and program-change channel, the input parameters and objects, the processor's
    internal state, the plug-in model and the GUI. Written and read on the main thread; the
    context of the stream ("Preset", "Init") decides what a preset leaves out. */
class CStateSerializer final
{
public:
    using IParamAdapters = CInputHandOver::IParamAdapters;
    using CInputStrings = CInputHandOver::TFactories<DataModel::CStringKind>;
    using CInputCurves = CInputHandOver::TFactories<DataModel::CCurveKind>;
    using CInputSurfaces = CInputHandOver::TFactories<DataModel::CSurfaceKind>;
    using CInputProperties = CInputHandOver::TFactories<DataModel::CCustomPropertyKind>;
    template <class T>
    using TCell = Core::TValue<T, System::CMTEventProvider>;

    /** What the state covers; all of it must outlive the serializer. */
    struct CSources
    {
        CInputStrings& strings;
        CInputCurves& curves;
        CInputSurfaces& surfaces;
        CInputProperties& properties;
        CMIDIController& midi;
        TCell<bool>& useGlobalInputCC;
        TCell<bool>& useGlobalOutputCC;
        TCell<int>& programChangeChannel;
        CAudioPluginDefaultSettings& settings;
        CPresetStore& presets;
        CAudioPluginModel& model;
    };

    /** What may change between calls. */
    struct CCall
    {
        IParamAdapters* adapters = nullptr;
        IPluginGUI* gui = nullptr;
        /** The processor's internal state, written and read under the processing lock. */
        Serialization::ISerializable* internalState = nullptr;
        System::CCriticalSection* processingLock = nullptr;
        /** Handed to custom property values read from the state. */
        DSP::CAudioInitSetup processing;
        /** A stored preset path missing on disk is looked for in the factory folder. */
        bool lookInFactory = false;
        /** Without a stored channel the global one is taken, except for the built-in format. */
        bool takeGlobalChannel = true;
    };

    explicit CStateSerializer(const CSources& sources) : mSources(sources) {}

    bool Write(Serialization::IWriteDataStream& stream, const CCall& call) const;
    /** A missing value takes its default (or stays, with the stream's mode flag). Answers whether
        the processor's internal state was read. */
    bool Read(const Serialization::IReadDataStream& stream, const CCall& call);
    /** Every input string, curve, surface and custom property back to its info's default. */
    void ResetInputObjects();

private:
    CSources mSources;
};

} // namespace Velmor::Audio::Plugin::Detail
