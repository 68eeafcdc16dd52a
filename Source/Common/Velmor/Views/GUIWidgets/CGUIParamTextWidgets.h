#pragma once

#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"
#include "Velmor/Views/GUIWidgets/CParamKnobControls.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/Views/GUIWidgets/CTextControlGraphics.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"

#include <optional>

namespace Velmor::DataModel::GUIWidgets
{

/** A parameter's value as text, for reading only: the mouse passes through it. */
class CGUIParamTextWidget : public GUI::CLightWidget
{
public:
    explicit CGUIParamTextWidget(Controls::IConstParamObject* param = nullptr);
    ~CGUIParamTextWidget() override;

    Graphics::I2DGraphics& GetGraphics() override { return mText; }

    Controls::CParamTextViewer& GetViewer() { return mViewer; }
    Graphics::CTextDrawer& GetTextDrawer() { return mText; }

private:
    Controls::CParamTextViewer mViewer;
    Graphics::CTextDrawer mText;
};

/** A parameter's value as text, edited like a knob: drag, Shift for fine steps, wheel and keys,
    the reset modifier, a right press or "d" for the default. The text takes a colour per state. */
class CGUIParamTextControl : public GUI::CLightWidget
{
public:
    explicit CGUIParamTextControl(Controls::IParamObject* param = nullptr, bool transparent = true);
    ~CGUIParamTextControl() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeyboard; }

    /** The pixels of a whole-range drag and of a key or wheel step on continuous parameters. */
    void SetPixelRange(int pixels);
    void SetHorizontal(bool horizontal) { mMouse.SetHorizontal(horizontal); }
    void SetStateTextColor(int state, const Graphics::SRGBColor& color) { mGraphics.SetStateTextColor(state, color); }

    Controls::CParamControl& GetControl() { return mControl; }
    Controls::CParamTextViewer& GetViewer() { return mViewer; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CTextControlGraphics& GetTextGraphics() { return mGraphics; }
    CParamKnobMouseControl& GetMouseControl() { return mMouse; }

private:
    Controls::CParamControl mControl;
    Controls::CParamTextViewer mViewer;
    CPushableWidgetState mState;
    CTextControlGraphics mGraphics;
    CParamKnobMouseControl mMouse;
    CParamKnobKeyboardControl mKeyboard;
};

/** The text colours a skin gives a text control: a missing one falls back along disabled to
    normal, hover to normal, focus to hover, pushed to focus. */
struct STextControlColors
{
    Graphics::SRGBColor normal;
    std::optional<Graphics::SRGBColor> disabled, hover, focus, pushed;
};
void ApplyTextControlColors(CGUIParamTextControl& control, const STextControlColors& colors);

} // namespace Velmor::DataModel::GUIWidgets
