#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <string>
#include <vector>

namespace Velmor::AppEngine
{
class IAppModelConnect;
}
namespace Velmor::Core
{
class IMessageLog;
}
namespace Velmor::Runtime
{
class INamedObjectsFactory;
}
namespace Velmor::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Velmor::System

namespace Velmor::Audio::PluginHost
{
class CAudioPluginPropertyValue;
}

namespace Velmor::Audio::PluginHost::Detail
{

/** The value a position parameter holds when no position is stored. */
inline constexpr double kNoSlotPosition = 9999999.0;

/** The slot action element's attributes, as the factory reads them. */
struct SSlotAttributes
{
    std::string pluginPropertyId;
    std::string sampleRateParamId = "dsp.sample_rate";
    std::string maxBlockSizeParamId = "dsp.max_block_size";
    std::string nameStringId;
    std::string customNameStringId;
    std::string errorParamId;
    std::string bypassParamId;
    std::string loadedParamId;
    std::string showEditorParamId;
    std::string editorHPositionParamId;
    std::string editorVPositionParamId;
    std::string trackUndoParamId;
    std::string alwaysOnTopParamId;
    std::string pluginFoldersStringId;
    std::string paramMappingPropertyId;
    std::string midiRoutingPropertyId;
    std::string messageStringId;
    std::string noPluginString = "No Plug-in";
    std::string displayPrefix;
    std::string genericEditorSkinPath;
    std::vector<std::string> mappingParamIds;
    std::vector<std::string> mappingNameStringIds;
    std::vector<std::string> mappingEnabledParamIds;
    std::vector<std::string> midiInputPorts;
    std::vector<std::string> midiOutputPorts;
    bool copyPasteEnabled = true;
};

/** The model objects a slot follows and writes, as its attributes name them: found when the
    slot connects, all null while it is not. [main thread] */
struct SSlotModelObjects
{
    /** Finds every named object; the missing ones are logged, except those a model may lack
        (the slot property's writable face, the host's channel counts, "global"). */
    void Find(AppEngine::IAppModelConnect& model, const SSlotAttributes& attributes, Core::IMessageLog* log);
    void Clear();
    /** The slot property's plug-in value; null without one. */
    const CAudioPluginPropertyValue* SlotValue() const;

    System::IThreadInvoker* invoker = nullptr;
    System::ITimerProvider* timers = nullptr;
    DataModel::IConstCaptureCustomProperty* slotView = nullptr;
    DataModel::ICaptureCustomProperty* slot = nullptr;
    DataModel::IConstCaptureParam* sampleRate = nullptr;
    DataModel::IConstCaptureParam* blockSize = nullptr;
    /** Connected inputs and outputs, input and output busses. */
    DataModel::IConstCaptureParam* counts[4] = {};
    DataModel::IConstCaptureParam* alive = nullptr;
    DataModel::IConstCaptureParam* alwaysOnTop = nullptr;
    DataModel::ICaptureString* name = nullptr;
    DataModel::ICaptureString* customName = nullptr;
    DataModel::IConstCaptureString* folders = nullptr;
    DataModel::ICaptureString* message = nullptr;
    DataModel::ICaptureParam* error = nullptr;
    DataModel::ICaptureParam* loaded = nullptr;
    DataModel::ICaptureParam* bypass = nullptr;
    DataModel::ICaptureParam* showEditor = nullptr;
    DataModel::ICaptureParam* hPosition = nullptr;
    DataModel::ICaptureParam* vPosition = nullptr;
    DataModel::ICaptureParam* trackUndo = nullptr;
    DataModel::ICaptureCustomProperty* mapping = nullptr;
    DataModel::ICaptureCustomProperty* routing = nullptr;
    Runtime::INamedObjectsFactory* global = nullptr;
    std::vector<DataModel::ICaptureParam*> controls;
    std::vector<DataModel::ICaptureString*> controlNames;
    std::vector<DataModel::ICaptureParam*> enabledParams;
};

/** The slot index of a property identifier: the number after "dsp.input_property", -1 without one. */
int ParseSlotIndex(const std::string& propertyId);
/** Writes the value as one gesture; nothing without the parameter. */
void WriteSlotParam(DataModel::ICaptureParam* param, double value);
void WriteSlotString(DataModel::ICaptureString* string, const std::string& text);
/** The string's text, "" for none. */
std::string SlotTextOf(const DataModel::IConstCaptureString* string);

} // namespace Velmor::Audio::PluginHost::Detail
