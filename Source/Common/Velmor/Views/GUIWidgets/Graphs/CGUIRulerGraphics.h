#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"
#include "Velmor/GUI/CLightWidget.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{

/** Ruler labels are at least this many pixels apart: a denser axis is thinned. */
constexpr double kMinLabelSpacing = 4.0;
/** The pixels left free between the text of neighbouring ruler labels. */
constexpr double kMinLabelGap = 4.0;

/** The positions of a ruler's labels in drawing order: the origin, the steps of 1 / (count − 1)
    above it up to 1 + half a step, then those below it down to − half a step. Labels closer than
    spacing pixels of the length are thinned to every k-th step, k chosen, where one up to three
    times the least will do, so that the labels reach the last steps on both sides; a count not
    above 1 or an origin that is not finite gives none; labels more than half a length outside
    0..1 are not visited. */
void ForEachRulerLabel(double origin, double count, double length, const std::function<void(double)>& label,
                       double spacing = kMinLabelSpacing);

/** A scale of value labels along one axis configuration: each position step shows the axis
    parameter's value as text, in its unit and format. Labels are drawn whole inside the ruler and
    kMinLabelGap apart: steps are thinned by the widest label, a label that would cross an end of
    the ruler is moved inside, and where labels would still touch, those at their own place (and,
    when centred, the origin and the outermost labels) are kept before those moved inside. Every
    label's value is still written to the label text in drawing order. */
class CGUIRulerGraphics : public Graphics::C2DGraphicsBase
{
public:
    explicit CGUIRulerGraphics(Controls::IParamViewerConfig& config);
    ~CGUIRulerGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override { return mTextDrawer.SetOpacity(opacity); }
    bool IsTransparent() override { return true; }

    void SetColor(const Graphics::SRGBColor& color) { mTextDrawer.SetTextColor(color); }
    void SetFont(const Graphics::IFont& font);
    /** 0 horizontal (labels along the width), otherwise vertical. */
    void SetOrientation(std::int32_t orientation);
    std::int32_t GetOrientation() const { return mOrientation; }
    void SetMargin(std::int32_t margin);
    std::int32_t GetMargin() const { return mMargin; }
    void SetTextCentered(bool centered);
    bool IsTextCentered() const { return mCentered; }
    /** Sizes the ruler to the height of its text. */
    void FitHeightToText();
    Graphics::CTextDrawer& GetTextDrawer() { return mTextDrawer; }
    Controls::CParamTextViewer& GetLabelText() { return mLabelText; }

    /** Where the label of a position starts along the axis, before centring. */
    static double LabelPixel(double position, bool horizontal, int length, int margin);

private:
    /** A label's extent along the axis: its text box and the ink inside it. */
    struct SLabelInk
    {
        double box = 0.0;
        double inkBegin = 0.0;
        double inkEnd = 0.0;
    };
    struct SLabelPlace
    {
        double position;
        double start; // of the text box, along the axis
        SLabelInk ink;
        bool moved;
        bool drawn;
    };

    void WriteLabel(double position);
    SLabelInk MeasureLabel(double position, bool horizontal, Graphics::IDrawSurface& surface);
    std::vector<SLabelPlace> PlaceLabels(Graphics::IDrawSurface& surface, bool horizontal, double count);

    std::int32_t mOrientation = 0;
    Controls::IParamViewerConfig& mConfig;
    Objects::CCaptureParam mLabelValue;
    std::int32_t mMargin = 0;
    bool mCentered = true;
    Controls::CParamTextViewer mLabelText;
    Graphics::CTextDrawer mTextDrawer;
    // Labels are measured on a value and text of their own, before the label text is written.
    Objects::CCaptureParam mMeasuredValue;
    Controls::CParamTextViewer mMeasuredText{&mMeasuredValue};
    Core::TCommand<CGUIRulerGraphics> mRedrawCommand{this, &CGUIRulerGraphics::RedrawAll};
};

/** RULER: a ruler over a parameter's axis. The mouse passes through it. */
class CGUIRuler : public GUI::CLightWidget
{
public:
    explicit CGUIRuler(const Objects::IConstParamInfo* info = nullptr);
    ~CGUIRuler() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CParamViewerConfig& GetConfig() { return mConfig; }
    CGUIRulerGraphics& GetRulerGraphics() { return mGraphics; }

private:
    Controls::CParamViewerConfig mConfig;
    CGUIRulerGraphics mGraphics;
};

/** CURVE_XSCALE (horizontal, the curve's x axis) and CURVE_YSCALE (vertical, its y axis). */
template <bool kYAxis>
class TGUICurveRuler : public GUI::CLightWidget
{
public:
    explicit TGUICurveRuler(Controls::IConstCurveObject* curve = nullptr)
        : mViewer(curve), mGraphics(kYAxis ? mViewer.GetYConfig() : mViewer.GetXConfig())
    {
        mGraphics.SetOrientation(kYAxis ? 1 : 0);
        ConnectGraphics();
        SetMouseSensitive(false);
    }
    ~TGUICurveRuler() override { DisconnectGraphics(); }

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    Controls::CCurveViewer& GetViewer() { return mViewer; }
    CGUIRulerGraphics& GetRulerGraphics() { return mGraphics; }

private:
    Controls::CCurveViewer mViewer;
    CGUIRulerGraphics mGraphics;
};

using CGUIXCurveRuler = TGUICurveRuler<false>;
using CGUIYCurveRuler = TGUICurveRuler<true>;

} // namespace Velmor::DataModel::GUIWidgets
