/*
 * Shows a skin as the content of a window. When the window is made, the product's texts go in as
 * skin variables, the skin is loaded and its view is created inside the window; from then on the
 * skin's size drives the window's. Size changes, the window's destruction and the skin's close
 * action come back through command members.
 */
#include "Velmor/Views/SkinUI/CGUISkinAboutDialog.h"

#include "Velmor/DataModel/Objects/Actions/CAction.h"

#include <string>

namespace Velmor::AppEngine
{

CGUISkinAboutDialog::CGUISkinAboutDialog(const GUI::CGUIContext& context, const char* skinPath, double scale)
    : GUI::CWindow(context), mSkinPath(skinPath != nullptr ? skinPath : ""), mScale(scale), mSkin(context)
{
    mSkin.GetWidget()->GetSizeChangedEvent().AddListener(&mSizeCommand);
    GetDestroyedEvent().AddListener(&mDestroyedCommand);
    // The skin's button must not destroy the window inside its own click: the close is posted.
    mSkin.AddAction("CloseWindow", new DataModel::Objects::CAction(
                                       new Core::TCommand<CGUISkinAboutDialog>(this, &CGUISkinAboutDialog::OnCloseAction),
                                       true));
}

CGUISkinAboutDialog::~CGUISkinAboutDialog()
{
    Core::ICommand* listener = &mSizeCommand;
    // Purged first, so that a size change during the teardown below cannot resize a window that is
    // going.
    mSkin.GetWidget()->GetSizeChangedEvent().PurgeListener(listener);
    // The skin's view lives in this window: it goes before the window does.
    mSkin.DestroyView();
    mSkin.UnloadSkin();
    // This may run OnWindowDestroyed, whose DestroyView then finds no view and returns.
    Destroy();
}

void CGUISkinAboutDialog::SetProductInfo(const DataModel::Objects::IConstProductInfo& info)
{
    mProductInfo = DataModel::Objects::CProductInfo(info);
}

void CGUISkinAboutDialog::SetVariable(const char* name, const char* value)
{
    mSkin.SetVariable(name, value);
}

bool CGUISkinAboutDialog::OnCreate()
{
    SetCloseOnEscape(true);
    SetTitle(std::string("About ") + mProductInfo.GetName());
    mSkin.UnloadSkin();
    mSkin.SetVariable("SOFTWARE_NAME", mProductInfo.GetName());
    mSkin.SetVariable("SOFTWARE_VERSION", mProductInfo.GetVersion());
    mSkin.SetVariable("SOFTWARE_COPYRIGHT", mProductInfo.GetRightsNotice());
    mSkin.SetVariable("SOFTWARE_COMMENT", mProductInfo.GetComment());
    if (!mSkin.LoadSkin(mSkinPath.GetString(), mScale))
        return false;
    if (!mSkin.CreateView(Core::C2DPoint(0, 0), GetNativeHandle()))
        return false;
    // Takes the skin's size at once instead of waiting for its next size event.
    OnSizeChanged();
    return true;
}

void CGUISkinAboutDialog::OnSizeChanged()
{
    const Core::C2DSize size = mSkin.GetWidget()->GetSize();
    if (size.width > 0 && size.height > 0)
        SetSize(size);
}

void CGUISkinAboutDialog::OnCloseAction()
{
    // The command is a member, so the invoker must not delete it.
    GetThreadInvoker().Post(&mClosePosted, false);
}

} // namespace Velmor::AppEngine
