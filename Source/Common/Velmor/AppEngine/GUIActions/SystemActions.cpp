/*
 * Carries out three actions: showing a message box, opening an address and opening a folder. Each
 * constructor copies the attributes as text and ids, ConnectToModel turns the ids into object
 * pointers, and Execute works from both. The message box answers through a callback, which stores
 * the chosen index and runs that button's action, while the other two finish inside Execute.
 * DisconnectFromModel drops the pointers without deleting the objects.
 */
#include "Velmor/AppEngine/GUIActions/SystemActions.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/DataModel/Objects/IConstAction.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/System/CFilePath.h"
#include "Velmor/System/OpenWithApplication.h"

#include <cstdlib>
#include <cstring>

namespace Velmor::AppEngine::GUIActions
{

namespace
{
// The match is exact and case-sensitive, so "Error" or a missing attribute gives the fallback.
int ReadStyle(const std::string& text, int fallback)
{
    if (text == "none")
        return 0;
    if (text == "info")
        return 1;
    if (text == "error")
        return 2;
    if (text == "warning")
        return 3;
    return fallback;
}

// Accepts exactly "button0" to "button3"; "button4" or an empty text gives the fallback.
int ReadButtonName(const std::string& text, int fallback)
{
    for (int i = 0; i < 4; ++i)
        if (text == "button" + std::to_string(i))
            return i;
    return fallback;
}

// A missing object and a null value both become an empty text, as a std::string must not be built
// from null.
std::string ValueOf(const DataModel::IConstCaptureString* string)
{
    return string != nullptr && string->GetValue() != nullptr ? string->GetValue() : "";
}
} // namespace

// --- message box

CShowMessageBoxAction::CShowMessageBoxAction(const Containers::IConstNamedAttributes& attributes,
                                             GUIBackendSource display)
    : mDisplay(std::move(display)), mResultParamId(ReadText(attributes, "result_param_id")),
      mTitle(ReadText(attributes, "title")), mMessage(ReadText(attributes, "message"))
{
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "button" + std::to_string(i);
        const char* text = attributes.GetValue(name.c_str());
        // Buttons must be numbered without a gap, because the count doubles as the next free
        // index: with button0 and button2 given, the count is still 1 when i is 2, so button2 is
        // ignored.
        if (text == nullptr || mButtonCount != i)
            continue;
        mButtons[i] = text;
        mButtonActionIds[i] = ReadText(attributes, (name + "_action_id").c_str());
        ++mButtonCount;
    }
    mCloseButton = ReadButtonName(ReadText(attributes, "close_button"), -1);
    mStyle = ReadStyle(ReadText(attributes, "style"), 1);
    // Text that is not a number gives 0, while a missing attribute keeps the member's initial
    // value.
    if (const char* timeout = attributes.GetValue("timeout"))
        mTimeoutSeconds = std::atoi(timeout);
}

// Goes on after a missing object so that each configured id is tried, then answers false if one
// was not found.
bool CShowMessageBoxAction::ConnectToModel(IAppModelConnect& model)
{
    DisconnectFromModel();
    bool found = true;
    for (int i = 0; i < mButtonCount; ++i)
        if (!mButtonActionIds[i].empty())
        {
            mButtonActions[i] = ConnectObject<DataModel::Objects::IConstAction>(model, mButtonActionIds[i], "action",
                                                                                 GetMessageLog());
            found = found && mButtonActions[i] != nullptr;
        }
    if (!mResultParamId.empty())
    {
        mResult = ConnectObject<DataModel::ICaptureParam>(model, mResultParamId, "writable parameter", GetMessageLog());
        found = found && mResult != nullptr;
    }
    return found;
}

void CShowMessageBoxAction::DisconnectFromModel()
{
    for (auto*& action : mButtonActions)
        action = nullptr;
    mResult = nullptr;
}

void CShowMessageBoxAction::Execute()
{
    GUI::CMessageBoxInfo info;
    info.message = mTitle.c_str();
    info.informative = mMessage.c_str();
    for (int i = 0; i < mButtonCount; ++i)
        info.buttons[i] = mButtons[i].c_str();
    info.buttonCount = mButtonCount;
    info.timeoutSeconds = mTimeoutSeconds;
    info.kind = mStyle;
    GUI::IGUIBackend* backend = mDisplay ? mDisplay() : nullptr;
    // Without a backend the box counts as closed unanswered, so the result and the close button's
    // action still take effect.
    if (backend == nullptr)
    {
        OnAnswer(-1);
        return;
    }
    // The answer can come after this action is gone; the weak pointer is tested before any member
    // is touched.
    GUI::ShowMessageBoxAsync(*backend, info, [this, life = std::weak_ptr<char>(mLife)](std::int32_t index) {
        if (!life.expired())
            OnAnswer(index);
    });
}

void CShowMessageBoxAction::OnAnswer(int index)
{
    // A negative index means no button was chosen. With close_button "button1", -1 becomes 1 and
    // button1's action runs; without a close button, -1 itself goes to the result.
    if (index < 0)
        index = mCloseButton;
    // Set before the button's action runs, so that the action already finds the new result.
    SetInOneGesture(mResult, index);
    if (index >= 0 && index < 4 && mButtonActions[index] != nullptr)
        mButtonActions[index]->Execute();
}

// --- address

COpenURLAction::COpenURLAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource)
    : mURL(ReadText(attributes, "url")), mApplication(ReadText(attributes, "application")),
      mURLStringId(ReadText(attributes, "url_string_id")),
      mRootIndexParamId(ReadText(attributes, "root_path_index_param_id")), mRoots(ReadRootFolders(attributes))
{
    // "application_string_id" is not read: which program runs is the skin's choice alone, never
    // restored data's.
}

// Succeeds even when an object is missing, since Execute can then use the fixed url.
bool COpenURLAction::ConnectToModel(IAppModelConnect& model)
{
    if (!mURLStringId.empty())
        mURLString = ConnectObject<DataModel::IConstCaptureString>(model, mURLStringId, "string", GetMessageLog());
    if (!mRootIndexParamId.empty())
        mRootIndex = ConnectObject<DataModel::IConstCaptureParam>(model, mRootIndexParamId, "parameter", GetMessageLog());
    return true;
}

void COpenURLAction::DisconnectFromModel()
{
    mURLString = nullptr;
    mRootIndex = nullptr;
}

void COpenURLAction::Execute()
{
    // A connected string replaces the url for good: its last value remains after disconnecting.
    if (mURLString != nullptr)
        mURL = ValueOf(mURLString);
    // An application alone is enough to go on, with an empty target.
    if (mURL.empty() && mApplication.empty())
        return;
    const std::string application = NormalizedPath(mApplication);
    std::string target = mURL;
    // Only with root folders is the address treated as a path and resolved; otherwise it is passed
    // on unchanged.
    if (!mRoots.empty())
    {
        System::CFilePath path(NormalizedPath(target).c_str());
        System::ResolvePathInFolders(mRoots, path, true, PreferredRootIndex(mRootIndex, mRoots.size()));
        target = path.GetPath();
    }
    if (application == "Finder" && !target.empty())
        (void)GUI::OpenWithApplication(target.c_str(), "Finder");
    else if (!application.empty())
        (void)System::OpenWith(application.c_str(), target.c_str());
    else
        (void)GUI::OpenWithApplication(target.c_str(), nullptr);
}

// --- folder

COpenDirectoryAction::COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource)
    : mURL(ReadText(attributes, "url")), mURLStringId(ReadText(attributes, "url_string_id")),
      mRoots(ReadRootFolders(attributes))
{
}

bool COpenDirectoryAction::ConnectToModel(IAppModelConnect& model)
{
    if (!mURLStringId.empty())
        mURLString = ConnectObject<DataModel::IConstCaptureString>(model, mURLStringId, "string", GetMessageLog());
    return true;
}

void COpenDirectoryAction::Execute()
{
    if (mURLString != nullptr)
        mURL = ValueOf(mURLString);
    System::CFilePath folder(NormalizedPath(mURL).c_str());
    if (folder.IsEmpty())
        return;
    // Anything that is not an existing folder opens its parent instead, so "/Music/a.wav" leads to
    // "/Music".
    if (!System::CFilePath::IsFolder(folder.GetPath()))
        folder.GoToParentFolder();
    (void)GUI::OpenWithApplication(folder.GetPath(), nullptr);
}

} // namespace Velmor::AppEngine::GUIActions
