#pragma once

#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <string>

namespace Velmor::Audio::PluginHost
{

/** "Capture As Impulse" of a plug-in slot: a second instance of the slot's plug-in, with the same
    state, renders its impulse response offline on the calling thread, saved as the next unused
    "IRCapture<n>.wav" in the user's documents folder. The slot's own instance is not touched. A
    capture that cannot be saved is reported to the message log. */
class CCapturePluginAsImpulseAction final : public AppEngine::ICustomAction
{
public:
    CCapturePluginAsImpulseAction() = default;
    ~CCapturePluginAsImpulseAction() override = default;

    void SetPluginPropertyId(const char* id) { mPropertyId = id != nullptr ? id : ""; }
    void SetSampleRateParamId(const char* id) { mSampleRateId = id != nullptr ? id : ""; }
    void SetMaxBlockSizeParamId(const char* id) { mBlockSizeId = id != nullptr ? id : ""; }
    /** Where captures are saved; the user's documents folder when empty. */
    void SetCaptureFolder(const std::string& folder) { mFolder = folder; }
    /** The file the last capture was saved to, or "". */
    const std::string& GetLastCapturePath() const noexcept { return mLastPath; }

    void Execute() override;
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    /** True when the slot property and the sample-rate parameter were found. */
    bool ConnectToModel(AppEngine::IAppModelConnect& model) override;
    void DisconnectFromModel() override;

private:
    void Report(const std::string& text);

    std::string mPropertyId;
    std::string mSampleRateId;
    std::string mBlockSizeId;
    std::string mFolder;
    std::string mLastPath;
    Core::IMessageLog* mLog = nullptr;
    const DataModel::IConstCaptureCustomProperty* mProperty = nullptr;
    const DataModel::IConstCaptureParam* mSampleRate = nullptr;
    const DataModel::IConstCaptureParam* mBlockSize = nullptr;
    const DataModel::IConstCaptureParam* mCounts[4] = {};
};

} // namespace Velmor::Audio::PluginHost
