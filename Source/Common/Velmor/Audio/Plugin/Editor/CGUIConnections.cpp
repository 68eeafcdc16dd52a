/*
 * Takes a snapshot of what another connections object offers. CopyFrom asks the source's getters
 * one by one, gathers the answers in a local CFields and puts them in place with a single
 * assignment. The format name is kept apart, in a fixed buffer that SetFormatName fills. Later
 * changes to what the source returns show only after another CopyFrom.
 */
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"

#include <cstring>

namespace Velmor::Audio::Plugin
{

// Null gives an empty name, and a name too long for the buffer is cut. The characters are copied,
// so the caller's text need not outlive the call.
void CGUIConnections::SetFormatName(const char* name) noexcept
{
    if (name == nullptr)
    {
        mFormatName[0] = '\0';
        return;
    }
    std::strncpy(mFormatName, name, kFormatNameSize - 1);
    // strncpy adds no terminator when the name fills all the places it may write. Were
    // kFormatNameSize 8, "ABCDEFGHIJ" would leave seven letters, and the zero set here goes to
    // index 7.
    mFormatName[kFormatNameSize - 1] = '\0';
}

void CGUIConnections::CopyFrom(const IPluginGUIConnections* source)
{
    if (source == this)
        return;
    if (source == nullptr)
    {
        // A null source clears everything; the name needs its own reset because it is not part of
        // CFields.
        mFields = CFields();
        mFormatName[0] = '\0';
        return;
    }
    CFields fields;
    fields.productInfo = source->GetProductInfo();
    fields.packageInfo = source->GetPackageInfo();
    fields.processInfo = source->GetProcessInfo();
    SetFormatName(source->GetFormatName());
    fields.connectedInputsCount = source->GetConnectedInputsCount();
    fields.connectedOutputsCount = source->GetConnectedOutputsCount();
    fields.inputBussesCount = source->GetInputBussesCount();
    fields.outputBussesCount = source->GetOutputBussesCount();
    fields.inputParams = source->GetInputParams();
    fields.inputStrings = source->GetInputStrings();
    fields.inputCurves = source->GetInputCurves();
    fields.inputSurfaces = source->GetInputSurfaces();
    fields.inputProperties = source->GetInputProperties();
    fields.outputParams = source->GetOutputParams();
    fields.privateOutputParams = source->GetPrivateOutputParams();
    fields.outputStrings = source->GetOutputStrings();
    fields.outputCurves = source->GetOutputCurves();
    fields.outputSurfaces = source->GetOutputSurfaces();
    fields.outputProperties = source->GetOutputProperties();
    fields.pluginModel = source->GetPluginModel();
    fields.pluginSerializable = source->GetPluginSerializable();
    fields.historyManager = source->GetHistoryManager();
    fields.midiController = source->GetMIDIController();
    fields.defaultSettings = source->GetDefaultSettings();
    fields.inputMIDIUseDefault = source->GetInputMIDIUseDefault();
    fields.outputMIDIUseDefault = source->GetOutputMIDIUseDefault();
    fields.programChangeChannel = source->GetProgramChangeChannel();
    fields.presetsManager = source->GetPresetsManager();
    fields.dataPath = source->GetDataPath();
    fields.sampleRate = source->GetSampleRate();
    fields.maxBlockSize = source->GetMaxBlockSize();
    fields.options = source->GetOptions();
    fields.periodicCommand = source->GetPeriodicCommand();
    fields.persistencyPolicy = source->GetPersistencyPolicy();
    fields.customPropertyFactory = source->GetCustomPropertyFactory();
    fields.customPropertyInitFactory = source->GetCustomPropertyInitFactory();
    // Replaces the whole struct, so a field that is not filled above falls back to its CFields
    // default instead of keeping its earlier value. A new field therefore needs its own line in
    // this method.
    mFields = fields;
}

} // namespace Velmor::Audio::Plugin
