/*
 * Keeps a text drawer in step with a widget's state and passes on the drawer's redraws and size as
 * its own. State changes and colour edits both end in ApplyStateColor, which hands the current
 * state's colour to the drawer.
 */
#include "Velmor/Views/GUIWidgets/CTextControlGraphics.h"

namespace Velmor::DataModel::GUIWidgets
{

static bool IsTextStateIndex(int state) { return state >= 0 && state < PushableWidget::kStatesCount; }

CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<const char*>& text, CPushableWidgetState& state)
    : mText(text), mState(state)
{
    mText.GetRedrawEvent().AddListener(mRedrawRelay);
    mText.GetSizeChangedEvent().AddListener(mSizeCommand);
    mState.GetValueChangedEventProvider()->AddListener(mStateCommand);
    // The qualified call takes over the drawer's size without writing it back to the drawer.
    C2DGraphicsBase::SetSize(mText.GetSize());
    ApplyStateColor();
}

CTextControlGraphics::~CTextControlGraphics()
{
    mState.GetValueChangedEventProvider()->PurgeListener(&mStateCommand);
    mText.GetSizeChangedEvent().PurgeListener(&mSizeCommand);
    mText.GetRedrawEvent().PurgeListener(&mRedrawRelay);
}

void CTextControlGraphics::SetSize(const Core::C2DSize& size)
{
    mText.SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::SetStateTextColor(int state, const Graphics::SRGBColor& color)
{
    if (!IsTextStateIndex(state) || mColors[state] == color)
        return;
    mColors[state] = color;
    // Reapplied at once, since the edited state may be the current one.
    ApplyStateColor();
}

Graphics::SRGBColor CTextControlGraphics::GetStateTextColor(int state) const
{
    return IsTextStateIndex(state) ? mColors[state] : Graphics::SRGBColor{};
}

void CTextControlGraphics::ApplyStateColor()
{
    const int state = mState.GetValue();
    if (IsTextStateIndex(state))
        mText.SetTextColor(mColors[state]);
}

} // namespace Velmor::DataModel::GUIWidgets
