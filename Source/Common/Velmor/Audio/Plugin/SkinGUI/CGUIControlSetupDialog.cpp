/*
 * Shows one row of MIDI and automation settings for a control in a small window. The page is built
 * when the native window is made and cleared when it is destroyed, so the same object can be
 * opened again. Edits reach the setting through the params object, which brackets them with the
 * gesture object, and that forwards each begin and end to the control.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CGUIControlSetupDialog.h"

#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"

namespace Velmor::Audio::Plugin
{

namespace
{
constexpr int kMargin = 10;
}

// Members are initialised in declaration order, which matters here: the gesture takes a reference
// to the changed event, and the params take a pointer to the gesture.
CGUIControlSetupDialog::CGUIControlSetupDialog(const GUI::CGUIContext& context, IMIDICCSetting& setting,
                                               IConstMIDICCMessage& source,
                                               const DataModel::Objects::IConstParamInfo& paramInfo,
                                               Core::ICapture& controlCapture, bool isOutput)
    : GUI::Widgets::CStyledWindow(context),
      mName(paramInfo.GetName() != nullptr ? paramInfo.GetName() : ""),
      mIsOutput(isOutput),
      mGesture(controlCapture, mChanged),
      mParams(setting, source, &paramInfo, isOutput, &mGesture)
{
    SetCloseOnEscape(true);
    SetContent(&mPage);
    GetDestroyedEvent().AddListener(mDestroyedCommand);
}

CGUIControlSetupDialog::~CGUIControlSetupDialog()
{
    // With the listener purged first, destroying the window no longer reaches OnDestroyed through
    // the event, so the page is cleared by hand below.
    GetDestroyedEvent().PurgeListener(&mDestroyedCommand);
    Destroy();
    mPage.Clear();
    // The page is a member and dies before the base window, which must not keep pointing at it.
    SetContent(nullptr);
}

bool CGUIControlSetupDialog::CreateNativeWindow(GUI::BackendWindow nativeParent)
{
    return CreateStyled(nativeParent, kKindUtility, kStyleTitled | kStyleClosable | kStyleUtility);
}

bool CGUIControlSetupDialog::OnCreate()
{
    SetTitle("\"" + mName + "\" - MIDI & Automation Settings");
    if (GetContent() == nullptr)
        return false;
    mPage.BuildLayout();
    return true;
}

void CGUIControlSetupDialog::OnDestroyed()
{
    // Learning ends with the window; the next opening starts with it off.
    mParams.GetLearner().SetEnabled(false);
    mPage.Clear();
}

void CGUIControlSetupDialog::CGesture::BeginCapture()
{
    mChanged.Notify();
    mControl.BeginCapture();
}

void CGUIControlSetupDialog::CGesture::EndCapture()
{
    mControl.EndCapture();
}

void CGUIControlSetupDialog::CPage::BuildLayout()
{
    if (mBuilt)
        return;
    mBuilt = true;
    const SColumns columns(kMargin, mOwner.mIsOutput);
    AddSettingHeader(columns, kMargin, mOwner.mIsOutput);
    const int y = kMargin + 40;
    row = AddSettingRow(mOwner.mParams, columns, y, learn);
    // The height is 50 + 25 + 10 = 85 with the margin of 10.
    const Core::C2DSize size(columns.max + 70 + kMargin, y + 25 + kMargin);
    GetBackground().SetSize(size);
    SetSize(size);
    mOwner.SetSize(size);
}

void CGUIControlSetupDialog::CPage::Clear()
{
    row.clear();
    learn = nullptr;
    ClearLayout();
    mBuilt = false;
}

} // namespace Velmor::Audio::Plugin
