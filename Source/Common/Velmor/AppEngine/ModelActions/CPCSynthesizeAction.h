#pragma once

#include "Velmor/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <string>
#include <vector>

namespace Velmor::AppEngine::ModelActions
{

/** The ids an analysis action names in its ACTION element. */
struct CPCActionIds
{
    std::string property;
    std::string x;
    std::string y;
    std::vector<std::string> params;
    std::string closestItem;
    bool ignoreLocked = false;
};

/** "PCSynthesize": sets the parameters to the configuration the stored map gives at the x/y
    position, and the closest-item parameter to the nearest map point. One gesture on x or y is
    one gesture on every target. */
class CPCSynthesizeAction final : public CBaseCustomAction
{
public:
    explicit CPCSynthesizeAction(CPCActionIds ids) : mIds(std::move(ids)) {}
    ~CPCSynthesizeAction() override { DisconnectFromModel(); }
    CPCSynthesizeAction(const CPCSynthesizeAction&) = delete;
    CPCSynthesizeAction& operator=(const CPCSynthesizeAction&) = delete;

    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;

private:
    void OnBeginCapture();
    void OnEndCapture();
    void ListenTo(DataModel::IConstCaptureParam* param, bool listen);

    CPCActionIds mIds;
    DataModel::ICaptureCustomProperty* mProperty = nullptr;
    DataModel::IConstCaptureParam* mX = nullptr;
    DataModel::IConstCaptureParam* mY = nullptr;
    DataModel::ICaptureParam* mClosest = nullptr;
    std::vector<DataModel::ICaptureParam*> mTargets;
    int mNesting = 0;
    Core::TCommand<CPCSynthesizeAction> mOnBegin{this, &CPCSynthesizeAction::OnBeginCapture};
    Core::TCommand<CPCSynthesizeAction> mOnEnd{this, &CPCSynthesizeAction::OnEndCapture};
};

/** "PCProject": sets x and y to the position of the parameters' current values on the map. */
class CPCProjectAction final : public CBaseCustomAction
{
public:
    explicit CPCProjectAction(CPCActionIds ids) : mIds(std::move(ids)) {}
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;

private:
    CPCActionIds mIds;
    DataModel::ICaptureCustomProperty* mProperty = nullptr;
    DataModel::ICaptureParam* mX = nullptr;
    DataModel::ICaptureParam* mY = nullptr;
    std::vector<DataModel::ICaptureParam*> mSources;
};

class CPCSynthesizeActionFactory final : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

class CPCProjectActionFactory final : public CBaseCustomActionFactory
{
public:
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

} // namespace Velmor::AppEngine::ModelActions
