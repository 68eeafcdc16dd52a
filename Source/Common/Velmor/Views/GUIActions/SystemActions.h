#pragma once

#include "Velmor/Views/GUIActions/GUIActionSupport.h"

#include <memory>

namespace Velmor::DataModel::Objects
{
class IConstAction;
}

namespace Velmor::AppEngine::GUIActions
{

/** "DisplayMessageBox": a modal box of up to four buttons; Execute shows it and returns. When it
    closes, the chosen index (the close button's when the box closes otherwise, the timeout
    included) goes to a parameter and runs the model action bound to that button; nothing once
    the action went. */
class CShowMessageBoxAction final : public CBaseCustomAction
{
public:
    CShowMessageBoxAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;

private:
    GUIBackendSource mDisplay;
    std::string mButtons[4];
    std::string mButtonActionIds[4];
    int mButtonCount = 0;
    int mCloseButton = -1;
    int mStyle = 1;
    int mTimeoutSeconds = -1;
    std::string mResultParamId;
    DataModel::Objects::IConstAction* mButtonActions[4] = {};
    DataModel::ICaptureParam* mResult = nullptr;
    std::string mTitle;
    std::string mMessage;
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
    void OnAnswer(int index);
};

/** "OpenUrl": opens an http, https or mailto address (from the element or a string) with the
    desktop's opener, detached. A file, any other scheme, and an element that names an
    "application" are refused with a warning, logged once per target. */
class COpenURLAction final : public CBaseCustomAction
{
public:
    COpenURLAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override;

private:
    std::string mURL;
    bool mNamesApplication = false;
    std::string mURLStringId;
    std::string mLastRefused;
    const DataModel::IConstCaptureString* mURLString = nullptr;
};

/** "OpenDirectory": would show a local folder in the file browser; skins open no local path, so
    it is refused with a warning. */
class COpenDirectoryAction final : public CBaseCustomAction
{
public:
    COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource display);
    void Execute() override;
    bool ConnectToModel(IAppModelConnect& model) override;
    void DisconnectFromModel() override { mURLString = nullptr; }

private:
    std::string mURL;
    std::string mURLStringId;
    std::string mLastRefused;
    const DataModel::IConstCaptureString* mURLString = nullptr;
};

class CShowMessageBoxActionFactory final : public TGUIActionFactory<CShowMessageBoxAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class COpenURLActionFactory final : public TGUIActionFactory<COpenURLAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};
class COpenDirectoryActionFactory final : public TGUIActionFactory<COpenDirectoryAction>
{
public:
    using TGUIActionFactory::TGUIActionFactory;
};

} // namespace Velmor::AppEngine::GUIActions
