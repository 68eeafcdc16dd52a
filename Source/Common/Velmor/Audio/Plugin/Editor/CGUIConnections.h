/*
 * Keeps a set of service pointers, an options value and a format name together, to be filled field
 * by field and then read through the IPluginGUIConnections getters. Writers go through Edit,
 * SetFormatName or CopyFrom, while readers need only the interface, whose getters hand back the
 * stored members without computing or locking anything. The services stay the property of others:
 * copying a record duplicates pointers, so two records then name the same objects. The format name
 * is different, as its characters are stored in the record itself.
 */
#pragma once

#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"

namespace Velmor::Audio::Plugin
{

/** A plain connections record. Its owner fills the fields in place (Edit, SetFormatName); a copy
    from another record calls each of its getters once, and a copy from null resets every field. */
class CGUIConnections final : public IPluginGUIConnections
{
public:
    /** Room for the format name, its terminating zero included. */
    static constexpr int kFormatNameSize = 256;

    // Everything except the format name. Each pointer has its own null initialiser, so a fresh
    // CFields stands for a record with no services. The pointers are borrowed: destroying the
    // struct leaves the services alone, and their owners must keep them alive as long as a record
    // naming them is in use.
    struct CFields
    {
        const DSP::IConstFilterProductInfo* productInfo = nullptr;
        const IPackageInfo* packageInfo = nullptr;
        const DSP::IProcessInfo* processInfo = nullptr;
        const Core::TIConstValue<int>* connectedInputsCount = nullptr;
        const Core::TIConstValue<int>* connectedOutputsCount = nullptr;
        const Core::TIConstValue<int>* inputBussesCount = nullptr;
        const Core::TIConstValue<int>* outputBussesCount = nullptr;
        // The pointer is to a whole list, so null (no list) and an empty list are two different
        // states.
        IParams* inputParams = nullptr;
        IInputStrings* inputStrings = nullptr;
        IInputCurves* inputCurves = nullptr;
        IInputSurfaces* inputSurfaces = nullptr;
        IInputProperties* inputProperties = nullptr;
        IParams* outputParams = nullptr;
        // Has the same type as inputParams and outputParams, so the compiler does not notice when
        // one is filled in place of another.
        IParams* privateOutputParams = nullptr;
        IOutputStrings* outputStrings = nullptr;
        IOutputCurves* outputCurves = nullptr;
        IOutputSurfaces* outputSurfaces = nullptr;
        IOutputProperties* outputProperties = nullptr;
        IAudioPluginModel* pluginModel = nullptr;
        Serialization::ISerializable* pluginSerializable = nullptr;
        Serialization::IHistoryManager* historyManager = nullptr;
        IMIDIController* midiController = nullptr;
        IAudioPluginDefaultSettings* defaultSettings = nullptr;
        Core::TIValue<bool>* inputMIDIUseDefault = nullptr;
        Core::TIValue<bool>* outputMIDIUseDefault = nullptr;
        Core::TIValue<int>* programChangeChannel = nullptr;
        IPresetsManager* presetsManager = nullptr;
        const IAudioPluginDataPath* dataPath = nullptr;
        const Core::TIConstValue<double>* sampleRate = nullptr;
        const Core::TIConstValue<double>* maxBlockSize = nullptr;
        // Held by value, unlike the other fields: each copy of the record has its own options, and
        // later edits of the original do not reach them.
        CAudioPluginOptions options;
        Core::ICommand* periodicCommand = nullptr;
        DataModel::IDataModelPersistencyPolicy* persistencyPolicy = nullptr;
        ICustomPropertyFactory* customPropertyFactory = nullptr;
        DataModel::Objects::ICustomPropertyInitFactory* customPropertyInitFactory = nullptr;
    };

    // The fields carry their own initialisers, so only the name needs work. One zero byte makes it
    // ""; the remaining 255 bytes stay unset and mean nothing until a name is written.
    CGUIConnections() { mFormatName[0] = '\0'; }
    // Delegating to the default constructor first means CopyFrom starts from a valid empty record,
    // with null pointers and a terminated name.
    CGUIConnections(const CGUIConnections& other) : CGUIConnections() { CopyFrom(&other); }
    CGUIConnections& operator=(const CGUIConnections& other)
    {
        CopyFrom(&other);
        return *this;
    }

    // Writes through this reference act on this record at once but reach no copy made earlier, so
    // a holder of a copy has to be given the record again.
    CFields& Edit() noexcept { return mFields; }
    /** Longer names are cut to kFormatNameSize - 1 characters; null gives "". */
    void SetFormatName(const char* name) noexcept;
    /** Calls every getter of the source once; null resets the record. */
    void CopyFrom(const IPluginGUIConnections* source);

    const DSP::IConstFilterProductInfo* GetProductInfo() const override { return mFields.productInfo; }
    const IPackageInfo* GetPackageInfo() const override { return mFields.packageInfo; }
    const DSP::IProcessInfo* GetProcessInfo() const override { return mFields.processInfo; }
    // Points into the record's own buffer, so it is never null. The text is good only while the
    // record lives and its name is left alone; copy the characters to keep them longer.
    const char* GetFormatName() const override { return mFormatName; }
    const Core::TIConstValue<int>* GetConnectedInputsCount() const override { return mFields.connectedInputsCount; }
    const Core::TIConstValue<int>* GetConnectedOutputsCount() const override { return mFields.connectedOutputsCount; }
    const Core::TIConstValue<int>* GetInputBussesCount() const override { return mFields.inputBussesCount; }
    const Core::TIConstValue<int>* GetOutputBussesCount() const override { return mFields.outputBussesCount; }
    // Constness stops at the pointer: a const record still hands out services that the caller may
    // change.
    IParams* GetInputParams() const override { return mFields.inputParams; }
    IInputStrings* GetInputStrings() const override { return mFields.inputStrings; }
    IInputCurves* GetInputCurves() const override { return mFields.inputCurves; }
    IInputSurfaces* GetInputSurfaces() const override { return mFields.inputSurfaces; }
    IInputProperties* GetInputProperties() const override { return mFields.inputProperties; }
    IParams* GetOutputParams() const override { return mFields.outputParams; }
    IParams* GetPrivateOutputParams() const override { return mFields.privateOutputParams; }
    IOutputStrings* GetOutputStrings() const override { return mFields.outputStrings; }
    IOutputCurves* GetOutputCurves() const override { return mFields.outputCurves; }
    IOutputSurfaces* GetOutputSurfaces() const override { return mFields.outputSurfaces; }
    IOutputProperties* GetOutputProperties() const override { return mFields.outputProperties; }
    IAudioPluginModel* GetPluginModel() const override { return mFields.pluginModel; }
    Serialization::ISerializable* GetPluginSerializable() const override { return mFields.pluginSerializable; }
    Serialization::IHistoryManager* GetHistoryManager() const override { return mFields.historyManager; }
    IMIDIController* GetMIDIController() const override { return mFields.midiController; }
    IAudioPluginDefaultSettings* GetDefaultSettings() const override { return mFields.defaultSettings; }
    Core::TIValue<bool>* GetInputMIDIUseDefault() const override { return mFields.inputMIDIUseDefault; }
    Core::TIValue<bool>* GetOutputMIDIUseDefault() const override { return mFields.outputMIDIUseDefault; }
    Core::TIValue<int>* GetProgramChangeChannel() const override { return mFields.programChangeChannel; }
    IPresetsManager* GetPresetsManager() const override { return mFields.presetsManager; }
    const IAudioPluginDataPath* GetDataPath() const override { return mFields.dataPath; }
    const Core::TIConstValue<double>* GetSampleRate() const override { return mFields.sampleRate; }
    const Core::TIConstValue<double>* GetMaxBlockSize() const override { return mFields.maxBlockSize; }
    CAudioPluginOptions GetOptions() const override { return mFields.options; }
    Core::ICommand* GetPeriodicCommand() const override { return mFields.periodicCommand; }
    DataModel::IDataModelPersistencyPolicy* GetPersistencyPolicy() const override { return mFields.persistencyPolicy; }
    ICustomPropertyFactory* GetCustomPropertyFactory() const override { return mFields.customPropertyFactory; }
    DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const override
    {
        return mFields.customPropertyInitFactory;
    }

private:
    // A new service needs a field in CFields, a getter in the interface, its override here and a
    // place in CopyFrom; without the last, copies would lack it.
    CFields mFields;
    // Inline storage, so each record has its own text. It has no initialiser, which is why the
    // constructor must terminate it.
    char mFormatName[kFormatNameSize];
};

} // namespace Velmor::Audio::Plugin
