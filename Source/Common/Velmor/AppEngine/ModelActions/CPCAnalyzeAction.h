#pragma once

#include "Velmor/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/System/Files/CPathPolicy.h"
#include "Velmor/System/Files/FolderList.h"

#include <cstddef>
#include <set>

#include <string>
#include <vector>

namespace Velmor::DataModel
{
class ICollection;
}

namespace Velmor::AppEngine::ModelActions
{

/** "PCAnalyze": reads parameter configurations from XML files (a files collection's "path"s, or
    every file below the root folders), analyses them and stores the result in a property; it
    publishes each file's place on the plane, the explained variance and the files read. */
class CPCAnalyzeAction final : public CBaseCustomAction
{
public:
    struct CSettings
    {
        std::string propertyId;
        std::string resultsStringId;
        std::string filesCollectionId;
        std::string resultsCollectionId;
        std::vector<std::string> paramIds;
        std::string paramPaths;
        System::CFolderList roots;
        std::string wildcards;
        std::string wildcardsStringId;
        std::string accuracyParamId;
        std::string currentFileStringId;
    };

    explicit CPCAnalyzeAction(CSettings settings) : mSettings(std::move(settings)) {}
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;

    /** A configuration file longer than this is not read. */
    static constexpr std::size_t kMaxFileBytes = std::size_t(16) << 20;

private:
    void ScanFolder(const std::string& root, const std::string& relativeFolder);
    /** Logs a path the policy refuses, once per action. */
    void LogRefusal(const std::string& path);
    void ReadFile(const std::string* root, const std::string& path);
    void Publish();

    CSettings mSettings;
    DataModel::ICaptureCustomProperty* mProperty = nullptr;
    DataModel::ICaptureString* mResults = nullptr;
    DataModel::IConstCaptureString* mWildcards = nullptr;
    DataModel::ICaptureParam* mAccuracy = nullptr;
    DataModel::ICaptureString* mCurrentFile = nullptr;
    std::vector<DataModel::IConstCaptureParam*> mParams;
    DataModel::ICollection* mFiles = nullptr;
    DataModel::ICollection* mResultItems = nullptr;
    CPCADataPropertyValue mValue;
    std::vector<std::string> mNames;
    std::vector<std::string> mPaths;
    std::vector<std::string> mFullPaths;
    System::CPathPolicy mPolicy;
    std::set<std::string> mRefused;
};

class CPCAnalyzeActionFactory final : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

} // namespace Velmor::AppEngine::ModelActions
