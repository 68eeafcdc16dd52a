#pragma once

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TIConstValue.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"

namespace Velmor::DataModel::GUIWidgets
{

/** A text whose colour follows the widget's pushable state, one colour per state. The whole
    area is hit, not only the glyphs, so a press between letters still starts a drag. */
class CTextControlGraphics : public Graphics::C2DGraphicsBase
{
public:
    CTextControlGraphics(Core::TIConstValue<const char*>& text, CPushableWidgetState& state);
    ~CTextControlGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override { mText.Draw(surface); }
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override { return mText.SetOpacity(opacity); }
    bool IsTransparent() override { return mText.IsTransparent(); }
    /** Sizes the text first, so that a drawer sizing itself to its text is followed too. */
    void SetSize(const Core::C2DSize& size) override;

    /** A state index outside 0..4 is ignored. */
    void SetStateTextColor(int state, const Graphics::SRGBColor& color);
    Graphics::SRGBColor GetStateTextColor(int state) const;
    Graphics::CTextDrawer& GetTextDrawer() { return mText; }

private:
    void ApplyStateColor();
    void Relay(const Core::C2DRectangle& rectangle) { mRedrawEvent.Notify(rectangle); }
    void OnTextResized() { SetSize(mText.GetSize()); }

    Graphics::CTextDrawer mText;
    Core::TArgCommand<CTextControlGraphics, const Core::C2DRectangle&> mRedrawRelay{this, &CTextControlGraphics::Relay};
    Core::TCommand<CTextControlGraphics> mStateCommand{this, &CTextControlGraphics::ApplyStateColor};
    Core::TCommand<CTextControlGraphics> mSizeCommand{this, &CTextControlGraphics::OnTextResized};
    CPushableWidgetState& mState;
    Graphics::SRGBColor mColors[PushableWidget::kStatesCount] = {};
};

} // namespace Velmor::DataModel::GUIWidgets
