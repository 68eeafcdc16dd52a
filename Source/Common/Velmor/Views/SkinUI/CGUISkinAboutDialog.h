#pragma once

#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/CProductInfo.h"
#include "Velmor/GUI/CWindow.h"

namespace Velmor::AppEngine
{

/** The about box: a window showing a small skin. The skin sees the product's description as the
    variables SOFTWARE_NAME, SOFTWARE_VERSION, SOFTWARE_COPYRIGHT and SOFTWARE_COMMENT (and any
    set with SetVariable), and its "CloseWindow" action closes the window once the event that ran
    it is over. The skin loads when the window is made; the window takes the skin's size and
    follows it. Escape closes it too. [main thread] */
class CGUISkinAboutDialog final : public GUI::CWindow
{
public:
    /** scale: the skin's pixel scale. */
    CGUISkinAboutDialog(const GUI::CGUIContext& context, const char* skinPath, double scale);
    ~CGUISkinAboutDialog() override;

    /** Copied; read when the window is made. */
    void SetProductInfo(const DataModel::Objects::IConstProductInfo& info);
    /** A skin variable besides the product's four; set before the window is made. */
    void SetVariable(const char* name, const char* value);
    CGUISkinWidget& GetSkinWidget() { return mSkin; }

protected:
    /** Loads the skin into the window; false (the window not made) when it does not load. */
    bool OnCreate() override;

private:
    void OnSizeChanged();
    void OnCloseAction();
    void OnClosePosted() { Destroy(); }
    /** The skin's view went with the window: the skin closes. */
    void OnWindowDestroyed() { mSkin.DestroyView(); }

    Core::CCharString mSkinPath;
    double mScale;
    DataModel::Objects::CProductInfo mProductInfo;
    Core::TCommand<CGUISkinAboutDialog> mSizeCommand{this, &CGUISkinAboutDialog::OnSizeChanged};
    Core::TCommand<CGUISkinAboutDialog> mClosePosted{this, &CGUISkinAboutDialog::OnClosePosted};
    Core::TCommand<CGUISkinAboutDialog> mDestroyedCommand{this, &CGUISkinAboutDialog::OnWindowDestroyed};
    CGUISkinWidget mSkin;
};

} // namespace Velmor::AppEngine
