/*
 * Runs the desktop-facing actions a skin element can name: showing a message box, opening an
 * address and opening a folder. A constructor only reads attributes, ConnectToModel turns the ids
 * among them into pointers to model objects, and Execute works with whatever is connected at that
 * moment. The message box answers later through a callback that ends in OnAnswer, while the other
 * two finish inside Execute. Addresses pass a scheme check before the desktop sees them, and
 * folders are refused outright. Refusals share one helper that keeps a repeated target from
 * filling the log.
 */
#include "Velmor/Views/GUIActions/SystemActions.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/System/Files/OpenWithApplication.h"

#include <cstdlib>
#include <cstring>

namespace Velmor::AppEngine::GUIActions
{

namespace
{
// The match is exact and case-sensitive, so "Error" gives the fallback. The message box passes 1,
// which makes any unknown style look like "info".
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

// "button2" gives 2, while "button4" or any other text gives the fallback. The limit of 4 matches
// the size of the button arrays.
int ReadButtonName(const std::string& text, int fallback)
{
    for (int i = 0; i < 4; ++i)
        if (text == "button" + std::to_string(i))
            return i;
    return fallback;
}

// A missing string object and a null value both become empty text, because building a std::string
// from a null pointer is undefined.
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
    // Buttons must be numbered without gaps. With button0 and button2 but no button1, the count
    // stays at 1 when i reaches 2, so button2 is skipped. The used entries are thus the first
    // mButtonCount ones.
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "button" + std::to_string(i);
        const char* text = attributes.GetValue(name.c_str());
        if (text == nullptr || mButtonCount != i)
            continue;
        mButtons[i] = text;
        mButtonActionIds[i] = ReadText(attributes, (name + "_action_id").c_str());
        ++mButtonCount;
    }
    mCloseButton = ReadButtonName(ReadText(attributes, "close_button"), -1);
    mStyle = ReadStyle(ReadText(attributes, "style"), 1);
    // Without the attribute the timeout stays at -1; text that does not start with a number
    // becomes 0 through atoi.
    if (const char* timeout = attributes.GetValue("timeout"))
        mTimeoutSeconds = std::atoi(timeout);
}

// One failed lookup does not stop the others: everything that can be found is connected, and the
// result is false if any named id was missing. Empty ids are skipped and do not count as failures.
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

// An answer that arrives after this runs no button action, since OnAnswer tests the pointer first.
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
    // With no backend to show the box, the action behaves as if the box had closed without a
    // choice, so the parameter and the close button's action are still served.
    if (backend == nullptr)
    {
        OnAnswer(-1);
        return;
    }
    // The answer may come after this object is destroyed. The callback holds only a weak reference
    // to mLife, which expires with the action, and tests it before touching any member.
    GUI::ShowMessageBoxAsync(*backend, info, [this, life = std::weak_ptr<char>(mLife)](std::int32_t index) {
        if (!life.expired())
            OnAnswer(index);
    });
}

// A negative index means no button was chosen and is replaced by the close button. With
// close_button "button1", -1 becomes 1 and button 1's action runs; with none set it stays -1,
// which goes to the parameter and runs nothing.
void CShowMessageBoxAction::OnAnswer(int index)
{
    if (index < 0)
        index = mCloseButton;
    // The result is written before the action runs, so that action can already read the new
    // choice.
    SetInOneGesture(mResult, index);
    if (index >= 0 && index < 4 && mButtonActions[index] != nullptr)
        mButtonActions[index]->Execute();
}

// --- address

namespace
{
// Each refusal is logged once per action and target, however often the skin runs it.
void LogRefusalOnce(Core::IMessageLog* log, std::string& lastRefused, const std::string& target, const char* why)
{
    if (target == lastRefused && !lastRefused.empty())
        return;
    lastRefused = target;
    if (log != nullptr)
        log->Log(1, ("Warning: " + std::string(why) + ": '" + target + "'").c_str(), 0);
}
} // namespace

// The mere presence of "application" counts, even with an empty value.
COpenURLAction::COpenURLAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource)
    : mURL(ReadText(attributes, "url")),
      mNamesApplication(attributes.GetValue("application") != nullptr),
      mURLStringId(ReadText(attributes, "url_string_id"))
{
    // Which program runs is never a skin's choice: "application" (and "application_string_id")
    // only make the action refuse, and "root_path" has nothing to find for an address.
}

// A string that cannot be found is no failure here: Execute then uses the address held in mURL.
bool COpenURLAction::ConnectToModel(IAppModelConnect& model)
{
    if (!mURLStringId.empty())
        mURLString = ConnectObject<DataModel::IConstCaptureString>(model, mURLStringId, "string", GetMessageLog());
    return true;
}

// mURL keeps the text last read from the string, so a later Execute works with that and not with
// the original attribute.
void COpenURLAction::DisconnectFromModel()
{
    mURLString = nullptr;
}

void COpenURLAction::Execute()
{
    // The string is read again on each run, so the address follows the model without a listener.
    if (mURLString != nullptr)
        mURL = ValueOf(mURLString);
    if (mNamesApplication)
        LogRefusalOnce(GetMessageLog(), mLastRefused, mURL,
                       "OpenUrl refused: a skin names no application, it opens only http, https and mailto addresses");
    else if (!System::IsOpenableAddress(mURL.c_str()))
    {
        // An empty address is simply nothing to open and leaves no warning.
        if (!mURL.empty())
            LogRefusalOnce(GetMessageLog(), mLastRefused, mURL,
                           "OpenUrl refused: a skin opens only http, https and mailto addresses");
    }
    else
        (void)System::OpenAddress(mURL.c_str());
}

// --- folder

COpenDirectoryAction::COpenDirectoryAction(const Containers::IConstNamedAttributes& attributes, GUIBackendSource)
    : mURL(ReadText(attributes, "url")), mURLStringId(ReadText(attributes, "url_string_id"))
{
}

bool COpenDirectoryAction::ConnectToModel(IAppModelConnect& model)
{
    if (!mURLStringId.empty())
        mURLString = ConnectObject<DataModel::IConstCaptureString>(model, mURLStringId, "string", GetMessageLog());
    return true;
}

// No path leads to an opener here; a target that is not empty ends in the log, an empty one in
// nothing.
void COpenDirectoryAction::Execute()
{
    if (mURLString != nullptr)
        mURL = ValueOf(mURLString);
    if (!mURL.empty())
        LogRefusalOnce(GetMessageLog(), mLastRefused, mURL,
                       "OpenDirectory refused: a skin opens only http, https and mailto addresses");
}

} // namespace Velmor::AppEngine::GUIActions
