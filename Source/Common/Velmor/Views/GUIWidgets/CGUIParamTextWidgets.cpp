/*
 * Shows a parameter's value as text, either read-only or editable like a knob. In both widgets a
 * viewer supplies the text to a drawer, and the editable one adds a control, a state and input
 * targets around it. Both start with system colours, which a skin can then replace per state
 * through ApplyTextControlColors.
 */
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"

#include "Velmor/GUI/GUIBackend.h"

namespace Velmor::DataModel::GUIWidgets
{

// Named, so that the unity batches of this library cannot meet another file's helpers.
namespace ParamTextColors
{

Graphics::SRGBColor SystemColor(int index)
{
    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; each
    // cast keeps the low eight bits. 0x336699 gives 0x33, 0x66 and 0x99.
    const std::uint32_t rgb = GUI::GetSystemColor(index);
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

constexpr int kSystemText = 0;
constexpr int kSystemControlBackground = 3;

} // namespace ParamTextColors

CGUIParamTextWidget::CGUIParamTextWidget(Controls::IConstParamObject* param) : mViewer(param), mText(mViewer)
{
    mText.SetBackgroundColor(ParamTextColors::SystemColor(ParamTextColors::kSystemControlBackground));
    mText.SetTextColor(ParamTextColors::SystemColor(ParamTextColors::kSystemText));
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
    // Disconnecting comes first, while the text drawer that GetGraphics returns still exists.
    DisconnectGraphics();
}

CGUIParamTextControl::CGUIParamTextControl(Controls::IParamObject* param, bool transparent)
    : mControl(param),
      mViewer(param),
      mState(*this),
      mGraphics(mViewer, mState),
      mMouse(&CLightWidget::GetUserMouseTarget(), *this, mControl, &mState),
      mKeyboard(&CLightWidget::GetUserKeyboardTarget(), mControl, *this)
{
    SetAutoFocus(true);
    SetMouseSensitive(true);
    ConnectGraphics();
    Graphics::CTextDrawer& text = mGraphics.GetTextDrawer();
    text.SetTransparent(transparent);
    text.SetBackgroundColor(ParamTextColors::SystemColor(ParamTextColors::kSystemControlBackground));
    text.SetTextColor(ParamTextColors::SystemColor(ParamTextColors::kSystemText));
    // All states start with the same colour, so the text looks alike in each until a skin sets
    // others.
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
        mGraphics.SetStateTextColor(state, ParamTextColors::SystemColor(ParamTextColors::kSystemText));
}

CGUIParamTextControl::~CGUIParamTextControl()
{
    DisconnectGraphics();
}

void CGUIParamTextControl::SetPixelRange(int pixels)
{
    // The drag and the key steps hold separate ranges; setting just one would make them disagree.
    mMouse.SetPixelRange(pixels);
    mKeyboard.SetPixelRange(pixels);
}

void ApplyTextControlColors(CGUIParamTextControl& control, const STextControlColors& colors)
{
    // Hover is resolved first because focus falls back on it, and pushed on focus. With only
    // normal and hover given, focus and pushed take hover, and disabled takes normal.
    const Graphics::SRGBColor hover = colors.hover.value_or(colors.normal);
    const Graphics::SRGBColor focus = colors.focus.value_or(hover);
    control.SetStateTextColor(PushableWidget::kNormal, colors.normal);
    control.SetStateTextColor(PushableWidget::kDisabled, colors.disabled.value_or(colors.normal));
    control.SetStateTextColor(PushableWidget::kHover, hover);
    control.SetStateTextColor(PushableWidget::kFocus, focus);
    control.SetStateTextColor(PushableWidget::kPushed, colors.pushed.value_or(focus));
}

} // namespace Velmor::DataModel::GUIWidgets
