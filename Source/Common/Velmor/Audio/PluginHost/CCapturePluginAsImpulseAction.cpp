/*
 * Turns the plug-in in a connected slot into a saved impulse response. ConnectToModel looks up
 * borrowed pointers to the slot property and the processing parameters, and Execute does nothing
 * until the two essential ones are there. Execute then passes the slot's state through a memory
 * object into a newly created value, renders that value's processor and writes the result to a
 * folder.
 */
#include "Velmor/Audio/PluginHost/CCapturePluginAsImpulseAction.h"

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/ProcessorHostContext.h"
#include "Velmor/Audio/PluginHost/ImpulseCapture.h"
#include "Velmor/Audio/PluginHost/ModelObjectLookup.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/System/Files/UserFolders.h"

#include <cmath>
#include <memory>

namespace Velmor::Audio::PluginHost
{

namespace
{

// The order is fixed: Execute reads mCounts by index, 0 and 1 for channels, 2 and 3 for busses.
constexpr const char* kCountIds[4] = {"dsp.connected_inputs_count", "dsp.connected_outputs_count",
                                      "dsp.input_busses_count", "dsp.output_busses_count"};

// An absent or non-finite parameter gives the fallback. The clamp keeps the cast to int defined:
// 2.9 gives 2, and 5e12 gives 1000000000.
int Truncated(const DataModel::IConstCaptureParam* param, int missing)
{
    if (param == nullptr)
        return missing;
    const double value = param->GetValue();
    return std::isfinite(value) ? static_cast<int>(std::fmax(std::fmin(value, 1e9), -1e9)) : missing;
}

} // namespace

// Hands back the previous log so that the caller can restore it; with a null log, Report drops its
// text.
Core::IMessageLog* CCapturePluginAsImpulseAction::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = mLog;
    mLog = log;
    return previous;
}

void CCapturePluginAsImpulseAction::Report(const std::string& text)
{
    if (mLog != nullptr)
        mLog->Log(0, text.c_str(), 0);
}

// Disconnecting first matters for mBlockSize, which is looked up only when an identifier is set
// and could otherwise keep a pointer into an earlier model.
bool CCapturePluginAsImpulseAction::ConnectToModel(AppEngine::IAppModelConnect& model)
{
    DisconnectFromModel();
    std::string error;
    mProperty = FindModelObject<const DataModel::IConstCaptureCustomProperty>(model, mPropertyId, error);
    if (mProperty == nullptr)
        Report(error);
    mSampleRate = FindModelObject<const DataModel::IConstCaptureParam>(model, mSampleRateId, error);
    if (mSampleRate == nullptr)
        Report(error);
    if (!mBlockSizeId.empty())
    {
        mBlockSize = FindModelObject<const DataModel::IConstCaptureParam>(model, mBlockSizeId, error);
        if (mBlockSize == nullptr)
            Report(error);
    }
    // The counts are optional: a missing one stays null without a report, and Execute puts a
    // fallback in its place.
    for (int i = 0; i < 4; ++i)
        mCounts[i] = FindModelObject<const DataModel::IConstCaptureParam>(model, kCountIds[i], error);
    return mProperty != nullptr && mSampleRate != nullptr;
}

void CCapturePluginAsImpulseAction::DisconnectFromModel()
{
    mProperty = nullptr;
    mSampleRate = nullptr;
    mBlockSize = nullptr;
    for (const DataModel::IConstCaptureParam*& count : mCounts)
        count = nullptr;
}

void CCapturePluginAsImpulseAction::Execute()
{
    // Cleared before the first early return, so a failed capture never shows the path of an
    // earlier one.
    mLastPath.clear();
    if (mProperty == nullptr || mSampleRate == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& value = mProperty->GetValue();
    if (value.QueryInterface(Plugin::IAudioPlugin::InterfaceId) == nullptr)
        return;
    Serialization::CMemDataObject stored;
    if (!value.SerializeTo(stored))
        return;
    // Created anew from the type identifier rather than cloned, because clones of a slot value
    // share the loaded plug-in.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(static_cast<DataModel::Objects::IDynamicPropertyValue*>(
        Runtime::CreateObject(value.GetTypeId(), DataModel::Objects::IDynamicPropertyValue::InterfaceId)));
    if (copy == nullptr)
        return;
    DSP::CAudioInitSetup setup;
    setup.sampleRate = mSampleRate->GetValue();
    setup.maxBlockSize = Truncated(mBlockSize, 0);
    setup.inputChannelsCount = Truncated(mCounts[0], -1);
    setup.outputChannelsCount = Truncated(mCounts[1], -1);
    setup.inputBussesCount = Truncated(mCounts[2], 0);
    setup.outputBussesCount = Truncated(mCounts[3], 0);
    // Comes before DeSerializeFrom, since a file-based slot loads its plug-in while reading and
    // sets it up from the setup requested by then.
    SetProcessorHostContext(copy.get(), &mProperty->GetObjectInfo(), nullptr, &setup);
    copy->DeSerializeFrom(stored);
    // The plug-in belongs to the copy, which therefore has to outlive the rendering.
    auto* plugin = static_cast<Plugin::IAudioPlugin*>(copy->QueryInterface(Plugin::IAudioPlugin::InterfaceId));
    if (plugin == nullptr)
        return;
    const std::unique_ptr<Audio::CAudioData> capture =
        CaptureImpulseResponse(plugin->GetProcessor(), setup.maxBlockSize, setup.sampleRate);
    if (capture == nullptr)
    {
        Report("Capture As Impulse: no sample rate to capture at.");
        return;
    }
    std::string folder = mFolder;
    if (folder.empty())
    {
        // The path arrives as an array this method must free; null falls back to an empty folder
        // name.
        char* documents = System::GetUserDocumentsPath();
        folder = documents != nullptr ? documents : "";
        delete[] documents;
    }
    mLastPath = SaveImpulseCapture(*capture, folder);
    if (mLastPath.empty())
        Report("Capture As Impulse: the response could not be saved in \"" + folder + "\".");
}

} // namespace Velmor::Audio::PluginHost
