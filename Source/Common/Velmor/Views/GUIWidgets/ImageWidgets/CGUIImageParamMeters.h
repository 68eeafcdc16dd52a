/*
 * Meters that display a parameter without editing it, one as a linear track and one as a film
 * strip. In both, a viewer is built on the parameter and the graphics are built on that viewer,
 * while the enabled state of the light widget chooses between active and inactive pictures. The
 * linear graphics convert the widget state themselves; the film strip gets it from a separate
 * state object.
 */
#pragma once

#include "Velmor/Views/Controls/CParamViewer.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CInactiveWidgetState.h"
#include "Velmor/Views/GUIWidgets/TGUISkinParamLinearMeterGraphics.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/TParamFilmStripGraphics.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

/** The linear meter shows only whether its widget is enabled: picture 0 disabled, 1 otherwise. */
class CGUIImageParamLinearMeterGraphics final : public TGUISkinParamLinearMeterGraphics<InactiveWidget::kStatesCount>
{
public:
    CGUIImageParamLinearMeterGraphics(Controls::IParamViewer& viewer, GUI::CLightWidget& widget)
        : TGUISkinParamLinearMeterGraphics(viewer, widget)
    {
        // Run here, not in the base constructor, so that virtual calls already reach the
        // ConvertState below.
        Start();
    }
    int ConvertState(GUI::EWidgetState state) override
    {
        return state == GUI::kWidgetStateDisabled ? InactiveWidget::kInactive : InactiveWidget::kActive;
    }
};

/** A read-only track and thumb; the mouse passes through it. */
class CGUIImageParamLinearMeter : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamLinearMeter(Controls::IConstParamObject* param = nullptr);
    ~CGUIImageParamLinearMeter() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CParamViewer& GetViewer() { return mViewer; }
    CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return mGraphics; }

private:
    // Built before the graphics that are constructed from it, and destroyed after them.
    Controls::CParamViewer mViewer;
    CGUIImageParamLinearMeterGraphics mGraphics;
};

class CGUIImageParamMeterGraphics final
    : public TParamFilmStripGraphics<InactiveWidget::EStateValue, InactiveWidget::kStatesCount>
{
public:
    using TParamFilmStripGraphics::TParamFilmStripGraphics;
};

/** The knob's film strip without input. */
class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamMeter(Controls::IConstParamObject* param = nullptr);
    ~CGUIImageParamMeter() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CParamViewer& GetViewer() { return mViewer; }
    CGUIImageParamMeterGraphics& GetMeterGraphics() { return mGraphics; }

private:
    Controls::CParamViewer mViewer;
    // Sits between viewer and graphics because the graphics constructor takes both.
    CInactiveWidgetState mState;
    CGUIImageParamMeterGraphics mGraphics;
};

} // namespace Velmor::DataModel::GUIWidgets
