// The graphs: parameter and curve grids, curves, point clouds of two curves, the scales of a
// curve, and curves and surfaces as colour maps. Each binds its model objects at the link stage,
// styles its drawer and publishes the drawer settings the skin refers to.

#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CCurveOverTimeColorMap.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGridGraphics.h"
#include "Velmor/Views/GUIWidgets/Graphs/CXYCurvesGraphics.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/ValueText/CParamDataToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

using namespace DataModel::GUIWidgets;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;

// Builds the graph widgets of a skin from their attributes. A Begin function opens the element's
// style, creates the widget, connects its model objects, reads the look, sizes the drawer and
// places the widget; all but the two scales publish drawer settings just before placing. The build
// state passes through all these steps and supplies the scale, the text colour, the log and the
// model. Ids that the skin refers to must already be in the required set when a Begin function
// runs, since publishing consults it at that moment. A failed step makes the result false but does
// not stop the steps after it, except when the scrolling map finds no timer.
constexpr double kLargestCount = std::numeric_limits<std::int32_t>::max();

// Converts skin units to pixels by combining both scales: an element scale of 1.5 inside an
// enclosing scale of 2 gives 3.
double GraphScale(const CSkinBuildState& state)
{
    return state.mElementScale * state.GetEnclosingScale();
}

/** A value inside the info's range; NaN reads as the minimum. */
double InsideRange(double value, const IConstParamInfo& info)
{
    // The negated comparison is deliberate: any comparison with NaN is false, so NaN takes this
    // branch. Written as value < minimum, NaN would pass on to std::min and come back as NaN.
    if (!(value >= info.GetMinValue()))
        return info.GetMinValue();
    return std::min(value, info.GetMaxValue());
}

/** A drawer setting as a read-only parameter that never reads outside its declared range (a zoom
    below 1 would otherwise publish negative extra pixels). */
template <class Owner, class T>
class TRangedConstParam final : public DataModel::TConstCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, T>
{
    using Base = DataModel::TConstCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, T>;

public:
    using Base::Base;
    // The range is taken from the info on each read, so a range changed after construction applies
    // at once.
    double GetValue() const override { return InsideRange(Base::GetValue(), this->GetInfo()); }
};

/** The read-write form: reads and writes stay inside the declared range. */
template <class Owner, class T, class TSet>
class TRangedParam final : public DataModel::TCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, T, TSet>
{
    using Base = DataModel::TCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, T, TSet>;

public:
    using Base::Base;
    // Reads are clamped as well as writes, because the drawer's value can also change without
    // passing through SetValue.
    double GetValue() const override { return InsideRange(Base::GetValue(), this->GetInfo()); }
    void SetValue(double value) override
    {
        // Only NaN differs from itself, so a NaN write is dropped and the old value stays. Other
        // values are clamped: writing 5 to a 0 to 1 parameter stores 1.
        if (value == value)
            Base::SetValue(InsideRange(value, this->GetInfo()));
    }
};

// Gives a published setting its id as name, a range starting at 0, a default and, for choices, the
// texts of its values.
void FillInfo(CParamInfo& info, const std::string& id, EParamType type, double maximum, double current,
              const char* labels)
{
    info.SetName(id.c_str());
    info.SetType(type);
    info.SetMinValue(0);
    info.SetMaxValue(maximum);
    // InsideRange reads the limits from this same info, so the minimum and maximum must be set
    // before this line.
    info.SetDefaultValue(InsideRange(current, info));
    // The labels are counted from 0: with "Off;On", 0 reads as Off and 1 as On.
    if (labels != nullptr)
        info.SetValueToText(new DataModel::Objects::CEnumToText(labels, 0), true);
}

/** How a sub-object reads its info attributes. */
enum class EInfoAttributes
{
    None,
    // Used for switches and style choices, whose range is fixed by their labels.
    ObjectInfo,
    // Used for counts, which start with the wide range given by FillInfo.
    ObjectInfoAndRange,
};

/** Publishes "<id><name>" of an element with an id when the skin refers to it. */
class CGraphPublisher
{
public:
    // Keeps references to the state and the attributes, so a publisher must not outlive the Begin
    // call that made it. A missing id becomes an empty string, which turns publishing off.
    CGraphPublisher(CSkinBuildState& state, const SkinAttributes& attributes)
        : mState(state), mAttributes(attributes), mId(Text(attributes.GetValue("id")))
    {
    }

    /** Read-only, no info attributes. */
    template <class Owner>
    bool AddConst(const char* name, const Owner& owner, double (Owner::*getter)() const, Core::IEventProvider& changed)
    {
        // The name carries its own leading dot: element id "osc" and ".x_extra_pixels" give
        // "osc.x_extra_pixels".
        const std::string id = mId + name;
        // A setting that nobody refers to counts as success, so callers can offer all their
        // settings without checking first.
        if (!Wanted(id))
            return true;
        // The parameter gets the addresses of the drawer and of its change event, so both must
        // exist for as long as the parameter is used.
        auto* param = new TRangedConstParam<Owner, double>(&owner, getter, &changed);
        FillInfo(param->GetInfoForChange(), id, EParamType::Integer, kLargestCount, param->GetValue(), nullptr);
        return mState.mModelFactory.GetModel().AddConstParam(id.c_str(), param, &Required(), true);
    }

    // Publishes a setting that can be read and written. The getter's result type and the setter's
    // argument type are deduced separately, so they need not be identical. Unlike AddConst, it is
    // given no change event.
    template <class Owner, class T, class TSet>
    bool Add(const char* name, Owner& owner, T (Owner::*getter)() const, void (Owner::*setter)(TSet), EParamType type,
             double maximum, const char* labels, EInfoAttributes infoAttributes)
    {
        const std::string id = mId + name;
        if (!Wanted(id))
            return true;
        // As in AddConst, the parameter works on the drawer through its address and holds no
        // drawer of its own.
        auto* param = new TRangedParam<Owner, T, TSet>(&owner, getter, setter);
        CParamInfo& info = param->GetInfoForChange();
        // The defaults go in before the skin's info attributes are read below, so that the
        // attributes can replace them.
        FillInfo(info, id, type, maximum, param->GetValue(), labels);
        // The info attributes are named after the sub-object without the leading "." of its id.
        const char* prefix = name[0] == '.' ? name + 1 : name;
        // Starts as true so that EInfoAttributes::None, which reads nothing, does not count as a
        // failure.
        bool read = true;
        if (infoAttributes == EInfoAttributes::ObjectInfo)
            read = mState.mModelFactory.ReadSubObjectInfoAttributes(info, mAttributes, prefix);
        else if (infoAttributes == EInfoAttributes::ObjectInfoAndRange)
            read = mState.mModelFactory.ReadParamInfoAttributes(info, mAttributes, prefix);
        // AddParam stands first in the condition, so the parameter is added even when its info
        // attributes could not be read; the caller still gets false.
        return mState.mModelFactory.GetModel().AddParam(id.c_str(), param, &Required(), true) && read;
    }

    /** The two extra-pixel counts every zoomable graph has. */
    template <class Drawer>
    bool AddExtraPixels(Drawer& drawer)
    {
        // The first answer is kept aside and combined after the second call, so a failure for x
        // does not keep y from being published.
        bool ok = AddConst(".x_extra_pixels", drawer, &Drawer::GetXExtraPixels, drawer.GetExtraPixelsChangedEvent());
        return AddConst(".y_extra_pixels", drawer, &Drawer::GetYExtraPixels, drawer.GetExtraPixelsChangedEvent()) && ok;
    }

private:
    static std::string Text(const char* text) { return text != nullptr ? text : ""; }
    // This is the same set that CollectGraphIds adds to.
    ISkinModelExposure& Required() const { return mState.mModelFactory.GetRequiredObjectIds(); }
    // The check for an empty id comes first; otherwise an element without an id would be looked up
    // as ".x_extra_pixels", a name that several elements could share.
    bool Wanted(const std::string& id) const { return !mId.empty() && Required().IsObjectIdIncluded(id.c_str()); }

    CSkinBuildState& mState;
    const SkinAttributes& mAttributes;
    std::string mId;
};

Graphics::SRGBColor ReadColor(const SkinAttributes& attributes, const char* name, Graphics::SRGBColor defaultColor)
{
    // The default is converted to the reader's colour type here, and the result is converted back
    // below, so callers deal with a single colour type.
    const Containers::CAttributeColor read =
        Containers::GetColorAttribute(attributes, name, {defaultColor.r, defaultColor.g, defaultColor.b});
    return {read.red, read.green, read.blue};
}

Graphics::SRGBColor CurrentTextColor(const CSkinBuildState& state)
{
    // The last entry on the stack is the innermost text colour; the root's colour applies when no
    // element has pushed one.
    const std::uint32_t current = !state.mTextColors.empty() ? state.mTextColors.back() : state.mRoot.textColor;
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The casts drop higher bits:
    // 0xFF8040 becomes 255, 128, 64.
    return {static_cast<std::uint8_t>(current >> 16), static_cast<std::uint8_t>(current >> 8),
            static_cast<std::uint8_t>(current)};
}

/** A line width in pixels: finite and not negative, else the default. */
double ReadLineWidth(const SkinAttributes& attributes, const char* name, double defaultWidth)
{
    const double width = Containers::GetDoubleAttribute(attributes, name, defaultWidth);
    // A width of 0 is kept, while -2 or infinity gives the default. The result is unscaled;
    // callers multiply it by the graph scale.
    return std::isfinite(width) && width >= 0.0 ? width : defaultWidth;
}

/** A sampling density: finite and above 0, else the default. */
float ReadSampleRate(const SkinAttributes& attributes)
{
    const double rate = Containers::GetDoubleAttribute(attributes, "sample_rate", 1.0);
    // The comparison is done in double and capped at 1e6 before narrowing to float: 0 gives 1, and
    // 2000000 gives 1000000.
    return std::isfinite(rate) && rate > 0.0 ? static_cast<float>(std::min(rate, 1e6)) : 1.0f;
}

bool IsAntiAliasOn(const SkinAttributes& attributes)
{
    // Anti-aliasing is on unless the attribute says false, so a missing attribute leaves it on.
    return !Containers::IsAttributeFalse(attributes, "anti_alias");
}

int ReadAntiAliasMode(const SkinAttributes& attributes)
{
    // Only the exact text "fast" selects mode 4; a missing or unknown text gives 6.
    return Containers::IsAttributeEqual(attributes, "anti_alias_mode", "fast") ? 4 : 6;
}

int ReadOrientation(const SkinAttributes& attributes)
{
    // A missing or unknown orientation gives 0, the same value the x scale uses; 1 matches the y
    // scale.
    return Containers::IsAttributeEqual(attributes, "orientation", "vertical") ? 1 : 0;
}

/** A number of the skin within [lowest, highest]; a warning naming the attribute when it was not. */
int ReadBounded(const SkinAttributes& attributes, const char* name, int defaultValue, int lowest, int highest,
                CSkinBuildState& state)
{
    // An out-of-range number is corrected and logged but does not fail the element. For example,
    // x_subdiv_count="-3" is used as 0, and the warning shows both numbers.
    const int value = Containers::GetIntAttribute(attributes, name, defaultValue);
    const int bounded = std::clamp(value, lowest, highest);
    if (bounded != value)
        state.Log(1, std::string(name) + ": " + std::to_string(value) + " is outside " + std::to_string(lowest) +
                         " to " + std::to_string(highest) + "; " + std::to_string(bounded) + " is used");
    return bounded;
}

/** The look of a curve line: colour, pen, anti-aliasing and its width. */
template <class Drawer>
void ReadCurveLook(Drawer& drawer, const SkinAttributes& attributes, const CSkinBuildState& state)
{
    // Sets the colour and the pen; anti-aliasing and width are left to ReadLineAntiAliasAndWidth,
    // so a curve graph calls both. Without a "color" attribute the line takes the text colour in
    // force at this element.
    drawer.SetColor(ReadColor(attributes, "color", CurrentTextColor(state)));
    drawer.SetPenStyle(ReadSkinPenStyle(attributes, "pen_style"));
}

template <class Drawer>
void ReadLineAntiAliasAndWidth(Drawer& drawer, const SkinAttributes& attributes, CSkinBuildState& state)
{
    drawer.SetAntiAlias(IsAntiAliasOn(attributes));
    drawer.SetAntiAliasMode(ReadAntiAliasMode(attributes));
    // The attribute is in skin units and is scaled once here: line_width 2 at scale 1.5 draws 3
    // pixels wide.
    drawer.SetLineWidth(ReadLineWidth(attributes, "line_width", 1.0) * GraphScale(state));
}

/** The three line kinds of a grid; widths only where the element has them. */
void ReadGridLook(CGridGraphics& drawer, const SkinAttributes& attributes, CSkinBuildState& state, bool widths,
                  Graphics::SRGBColor originDefault)
{
    // Read first because it is also the fallback for the subdivision colour. The origin colour has
    // a separate fallback, chosen by the caller.
    const Graphics::SRGBColor color = ReadColor(attributes, "color", CurrentTextColor(state));
    drawer.SetColor(color);
    drawer.SetPenStyle(ReadSkinPenStyle(attributes, "pen_style"));
    drawer.SetOriginColor(ReadColor(attributes, "origin_color", originDefault));
    drawer.SetOriginPenStyle(ReadSkinPenStyle(attributes, "origin_pen_style"));
    drawer.SetSubdivisionColor(ReadColor(attributes, "subdiv_color", color));
    drawer.SetSubdivisionPenStyle(ReadSkinPenStyle(attributes, "subdiv_pen_style"));
    // When widths is false the width attributes are not read, and the drawer keeps the widths it
    // already has.
    if (widths)
    {
        // The other widths default to the unscaled main width: each is scaled once.
        const double scale = GraphScale(state);
        // With line_width 2 at scale 1.5, a missing origin width falls back to 2 and becomes 3
        // pixels. Falling back to the scaled 3 would give 4.5.
        const double width = ReadLineWidth(attributes, "line_width", 1.0);
        drawer.SetLineWidth(width * scale);
        drawer.SetOriginLineWidth(ReadLineWidth(attributes, "origin_line_width", width) * scale);
        drawer.SetSubdivisionLineWidth(ReadLineWidth(attributes, "subdiv_line_width", width) * scale);
    }
    // A missing count is 0. Larger numbers in the skin are cut to kMaxSkinGridSubdivisions with a
    // warning.
    drawer.SetXSubdivisionCount(ReadBounded(attributes, "x_subdiv_count", 0, 0, kMaxSkinGridSubdivisions, state));
    drawer.SetYSubdivisionCount(ReadBounded(attributes, "y_subdiv_count", 0, 0, kMaxSkinGridSubdivisions, state));
}

// Used by the parameter grid; the curve grid reads the same counts but does not publish them.
bool PublishSubdivisions(CGraphPublisher& publish, CGridGraphics& drawer)
{
    // Both counts are offered even if the first cannot be added, since ok is combined only after
    // the second call.
    bool ok = publish.Add(".x_subdiv_count", drawer, &CGridGraphics::GetXSubdivisionCount,
                          &CGridGraphics::SetXSubdivisionCount, EParamType::Integer, kLargestCount, nullptr,
                          EInfoAttributes::ObjectInfoAndRange);
    return publish.Add(".y_subdiv_count", drawer, &CGridGraphics::GetYSubdivisionCount,
                       &CGridGraphics::SetYSubdivisionCount, EParamType::Integer, kLargestCount, nullptr,
                       EInfoAttributes::ObjectInfoAndRange) &&
           ok;
}

/** The colours, anti-aliasing, orientation and density of a colour map. */
template <class Drawer>
void ReadColorMapLook(Drawer& drawer, const SkinAttributes& attributes)
{
    // Without attributes the map runs from black for low to white for high.
    drawer.SetLowColor(ReadColor(attributes, "low_color", {0, 0, 0}));
    drawer.SetHighColor(ReadColor(attributes, "high_color", {255, 255, 255}));
    drawer.SetAntiAlias(IsAntiAliasOn(attributes));
    drawer.SetOrientation(ReadOrientation(attributes));
    drawer.SetSampleRate(ReadSampleRate(attributes));
}

/** The placement of a graph, after its begin: a graph takes the mouse only when told. */
bool PlaceGraph(GUI::CLightWidget& widget, const SkinAttributes& attributes, const SPlacement& placement,
                CSkinBuildState& state)
{
    return state.PlaceLightWidget(widget, attributes, placement, true);
}

// One body serves both scales. The template argument picks the ruler type, the orientation and the
// attribute names, so a change here affects both axes.
template <bool kYAxis>
bool BeginCurveScale(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* ruler = new TGUICurveRuler<kYAxis>();
    // The empty prefix means the plain "curve_id" is read; the XY graph uses prefixes to tell its
    // two curves apart.
    ConnectCurveViewer(state, "curve_id", ruler->GetViewer(), attributes, "");
    ok = ReadCurveViewerAxesAttributes(state, ruler->GetViewer(), attributes, "") && ok;
    CGUIRulerGraphics& drawer = ruler->GetRulerGraphics();
    ok = state.mModelFactory.ReadValueFormatAttributes(drawer.GetLabelText().GetConverter(), attributes) && ok;
    drawer.SetColor(ReadColor(attributes, "color", CurrentTextColor(state)));
    drawer.SetOrientation(kYAxis ? 1 : 0);
    const char* marginName = kYAxis ? "v_margin" : "h_margin";
    // The margin is scaled and rounded to pixels before it is clamped with 0 as the lowest value:
    // 10 at scale 1.5 becomes 15. The attribute name passed along identifies it in messages.
    const int margin = Containers::GetIntAttribute(attributes, marginName, 0);
    drawer.SetMargin(state.ClampLength(RoundSkinPixels(margin * GraphScale(state)), 0, marginName));
    drawer.SetTextCentered(
        Containers::IsAttributeEqual(attributes, kYAxis ? "text_v_align" : "text_h_align", "center"));
    const SPlacement placement = SizeDrawnArea(drawer, attributes, state, false);
    return PlaceGraph(*ruler, attributes, placement, state) && ok;
}

} // namespace

// Turns a pen style name into its number. 0 is the answer for a missing or unknown name, and no
// message is logged for either.
std::int32_t ReadSkinPenStyle(const SkinAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        return 0;
    static constexpr const char* kStyles[] = {"dash", "dot", "dash_dot", "dash_dot_dot"};
    // Names must match exactly, and the answer is the position plus one: "dash_dot" is at index 2
    // and gives 3. The count of 4 has to follow the length of kStyles.
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(text, kStyles[i]) == 0)
            return i + 1;
    return 0;
}

// Gives the drawer its size in pixels and returns the placement in skin units. Swapping the two
// would apply the scale twice or not at all.
SPlacement SizeDrawnArea(Graphics::I2DGraphics& graphics, const SkinAttributes& attributes, CSkinBuildState& state,
                         bool mouseSensitive)
{
    const double scale = GraphScale(state);
    // A side is bounded in pixels: in skin units it may be at most what the scale lets through.
    const int most = scale > 1.0 ? static_cast<int>(std::floor(kMaxSkinSide / scale)) : kMaxSkinSide;
    // Rounding the limit down keeps the scaled side within kMaxSkinSide: at scale 2 a side may
    // have half that many units. At scales up to 1 the plain limit applies.
    auto side = [&](const char* name) {
        // A missing side is -1, which passes the limit check unchanged and later means that the
        // side fits the layout.
        const int units = state.ClampLength(Containers::GetIntAttribute(attributes, name, -1), -1, name);
        if (units <= most)
            return units;
        state.Log(1, std::string(name) + ": " + std::to_string(units) + " is more than " + std::to_string(most) +
                         " at this scale; " + std::to_string(most) + " is used");
        return most;
    };
    const int width = side("width");
    const int height = side("height");
    // A width of 200 at scale 1.5 gives 300 pixels. A side that was not given is 0 here, not -1
    // scaled.
    graphics.SetSize(
        Core::C2DSize(RoundSkinPixels(std::max(width, 0) * scale), RoundSkinPixels(std::max(height, 0) * scale)));
    SPlacement placement;
    // The size cannot show that a side was missing, because it holds 0 then; the fit flags below
    // carry that information.
    placement.size = Core::C2DSize(std::max(width, 0), std::max(height, 0));
    placement.fitWidth = width < 0;
    placement.fitHeight = height < 0;
    placement.applySize = true;
    placement.mouseSensitiveByDefault = mouseSensitive;
    return placement;
}

// Adds the ids of the model objects a graph uses to the required set. One list serves all the
// graph elements: attributes an element lacks are skipped, and the answer is true even when none
// is present.
bool CollectGraphIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    CollectDragDropIds(attributes, state);
    ISkinModelExposure& required = state.mModelFactory.GetRequiredObjectIds();
    for (const char* name :
         {"curve_id", "x_curve_id", "y_curve_id", "surface_id", "x_param_info_id", "y_param_info_id"})
        if (const char* id = attributes.GetValue(name); id != nullptr)
            required.AddObjectId(id);
    return true;
}

bool BeginGrid(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* grid = new CGUIGrid();
    CGridGraphics& drawer = grid->GetGridGraphics();
    // The mere presence of the attribute decides whether a direction is used, before anything is
    // known about the parameter it names.
    const bool x = attributes.GetValue("x_param_info_id") != nullptr;
    const bool y = attributes.GetValue("y_param_info_id") != nullptr;
    // The response readers' answers stay out of the grid's own.
    if (x)
    {
        ConnectParamInfo(state, grid->GetXConfig(), attributes, "x_");
        ReadParamViewerConfigAttributes(state, grid->GetXConfig(), attributes, "x_");
    }
    if (y)
    {
        ConnectParamInfo(state, grid->GetYConfig(), attributes, "y_");
        ReadParamViewerConfigAttributes(state, grid->GetYConfig(), attributes, "y_");
    }
    // Lines are shown only in the directions that name a parameter; the other direction has no
    // range to divide.
    drawer.ShowXLines(x);
    drawer.ShowYLines(y);
    // This is only a warning: the grid is still built and placed, with no lines in either
    // direction, and the result stays unaffected.
    if (!x && !y)
        state.Log(1, std::string(state.mParser.GetCurrentElementName()) +
                         ", not connected to any parameter information (x or y)");
    // Passed on as the fallback for the origin lines, so they follow the grid's "color" attribute
    // unless "origin_color" is given.
    const Graphics::SRGBColor color = ReadColor(attributes, "color", CurrentTextColor(state));
    ReadGridLook(drawer, attributes, state, true, color);
    const SPlacement placement = SizeDrawnArea(drawer, attributes, state, false);
    CGraphPublisher publish(state, attributes);
    // Publishing follows the look and size because FillInfo derives a parameter's default from the
    // value the drawer has at that moment.
    ok = publish.AddExtraPixels(drawer) && ok;
    ok = PublishSubdivisions(publish, drawer) && ok;
    // PlaceGraph stands before ok in the condition so that the widget is placed even after an
    // earlier failure. The other Begin functions here rely on the same order.
    return PlaceGraph(*grid, attributes, placement, state) && ok;
}

bool BeginCurveGraph(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* viewer = new CGUICurveViewer();
    ConnectCurveViewer(state, "curve_id", viewer->GetViewer(), attributes, "");
    ok = ReadCurveViewerAxesAttributes(state, viewer->GetViewer(), attributes, "") && ok;
    CCurveGraphics& drawer = viewer->GetCurveGraphics();
    ReadCurveLook(drawer, attributes, state);
    const char* style = attributes.GetValue("graph_style");
    // A missing or unknown style falls back to 0 without a message; "bargraph" gives 1 and
    // "filled" gives 2.
    drawer.SetGraphStyle(style == nullptr                      ? 0
                         : std::strcmp(style, "bargraph") == 0 ? 1
                         : std::strcmp(style, "filled") == 0   ? 2
                                                               : 0);
    drawer.SetSampleRate(ReadSampleRate(attributes));
    ReadLineAntiAliasAndWidth(drawer, attributes, state);
    const SPlacement placement = SizeDrawnArea(drawer, attributes, state, false);
    CGraphPublisher publish(state, attributes);
    ok = publish.AddExtraPixels(drawer) && ok;
    // The switch is published as a number from 0 to 1, so writing 1 turns anti-aliasing on.
    ok = publish.Add(".anti_alias", drawer, &CCurveGraphics::IsAntiAlias, &CCurveGraphics::SetAntiAlias,
                     EParamType::Boolean, 1, "Off;On", EInfoAttributes::ObjectInfo) &&
         ok;
    return PlaceGraph(*viewer, attributes, placement, state) && ok;
}

bool BeginXYCurvesGraph(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* viewer = new CXYCurvesViewer();
    // The prefix goes in front of the id attribute, giving "x_curve_id" and "y_curve_id", the
    // names CollectGraphIds looks for. The axis attributes below use the longer prefixes
    // "x_curve." and "y_curve.".
    ConnectCurveViewer(state, "curve_id", viewer->GetXViewer(), attributes, "x_");
    ConnectCurveViewer(state, "curve_id", viewer->GetYViewer(), attributes, "y_");
    ok = ReadCurveViewerAxesAttributes(state, viewer->GetXViewer(), attributes, "x_curve.") && ok;
    ok = ReadCurveViewerAxesAttributes(state, viewer->GetYViewer(), attributes, "y_curve.") && ok;
    CXYCurvesGraphics& drawer = viewer->GetXYGraphics();
    ReadCurveLook(drawer, attributes, state);
    // The numbers must agree with the labels "Dots;Curve" published below: 0 is dots, 1 is a
    // curve.
    drawer.SetGraphStyle(Containers::IsAttributeEqual(attributes, "graph_style", "curve") ? 1 : 0);
    ReadLineAntiAliasAndWidth(drawer, attributes, state);
    // 1024 positions are used when the attribute is missing; 0 is accepted, and negative numbers
    // are raised to 0 with a warning.
    drawer.SetPositionsCount(ReadBounded(attributes, "positions_count", 1024, 0, kMaxSkinGraphPoints, state));
    const SPlacement placement = SizeDrawnArea(drawer, attributes, state, false);
    CGraphPublisher publish(state, attributes);
    ok = publish.AddExtraPixels(drawer) && ok;
    ok = publish.Add(".anti_alias", drawer, &CXYCurvesGraphics::IsAntiAlias, &CXYCurvesGraphics::SetAntiAlias,
                     EParamType::Boolean, 1, "Off;On", EInfoAttributes::ObjectInfo) &&
         ok;
    // The maximum of 1 matches the two labels, so a larger written value is clamped to the curve
    // style.
    ok = publish.Add(".graph_style", drawer, &CXYCurvesGraphics::GetGraphStyle, &CXYCurvesGraphics::SetGraphStyle,
                     EParamType::Integer, 1, "Dots;Curve", EInfoAttributes::ObjectInfo) &&
         ok;
    // The drawer bounds what it draws by its size, so the published count may be any count.
    ok = publish.Add(".positions_count", drawer, &CXYCurvesGraphics::GetPositionsCount,
                     &CXYCurvesGraphics::SetPositionsCount, EParamType::Integer, kLargestCount, nullptr,
                     EInfoAttributes::ObjectInfoAndRange) &&
         ok;
    return PlaceGraph(*viewer, attributes, placement, state) && ok;
}

bool BeginCurveGrid(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* grid = new CGUICurveGridViewer();
    // A single curve supplies both axes, so unlike the parameter grid there is no choice of
    // directions to show.
    ConnectCurveViewer(state, "curve_id", grid->GetViewer(), attributes, "");
    ok = ReadCurveViewerAxesAttributes(state, grid->GetViewer(), attributes, "") && ok;
    CGridGraphics& drawer = grid->GetGridGraphics();
    // False leaves the line widths unread. The origin lines fall back to the text colour, even
    // when "color" gives the other lines a different one.
    ReadGridLook(drawer, attributes, state, false, CurrentTextColor(state));
    const SPlacement placement = SizeDrawnArea(drawer, attributes, state, false);
    CGraphPublisher publish(state, attributes);
    ok = publish.AddExtraPixels(drawer) && ok;
    return PlaceGraph(*grid, attributes, placement, state) && ok;
}

bool BeginCurveXScale(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // False selects the horizontal form, which reads h_margin and text_h_align.
    return BeginCurveScale<false>(attributes, state);
}

bool BeginCurveYScale(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // True selects the vertical form, which reads v_margin and text_v_align.
    return BeginCurveScale<true>(attributes, state);
}

bool BeginCurveOverTimeColorMap(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    // The map's constructor takes the timer by reference, so its absence has to be handled before
    // the map is created.
    System::ITimerProvider* timer = state.mModelFactory.GetModel().GetTimerProvider();
    if (timer == nullptr)
    {
        state.Log(0, std::string(state.mParser.GetCurrentElementName()) + ": the skin has no timer to scroll it");
        // The cell and frame its end pops, with nothing in them.
        state.AddLayoutCell(nullptr, attributes);
        state.PushWidgetFrame(state.CurrentWidgetEntry(), {});
        return false;
    }
    auto* map = new CGUICurveOverTimeColorMap(*timer);
    ConnectCurveViewer(state, "curve_id", map->GetViewer(), attributes, "");
    // Time runs along the other direction: the curve's input is the map's y, its value the colour.
    ok = ReadParamViewerConfigAttributes(state, map->GetViewer().GetXConfig(), attributes, "y_") && ok;
    ok = ReadParamViewerConfigAttributes(state, map->GetViewer().GetYConfig(), attributes, "z_") && ok;
    CGUICurveOverTimeColorMapDrawer& drawer = map->GetDrawer();
    ReadColorMapLook(drawer, attributes);
    // The shortest duration is 1 ms, so a skin's 0 or negative number does not reach the drawer.
    // Without the attribute it is 5000 ms.
    drawer.SetDuration(ReadBounded(attributes, "duration_ms", 5000, 1, kMaxSkinColorMapDurationMs, state));
    drawer.SetPaused(Containers::IsAttributeTrue(attributes, "paused"));
    const SPlacement placement = SizeDrawnArea(drawer, attributes, state, false);
    CGraphPublisher publish(state, attributes);
    ok = publish.AddExtraPixels(drawer) && ok;
    // Value 0 shows "running" and 1 shows "paused". The parameter starts from the state the
    // "paused" attribute has just set.
    ok = publish.Add(".paused", drawer, &CGUICurveOverTimeColorMapDrawer::IsPaused,
                     &CGUICurveOverTimeColorMapDrawer::SetPaused, EParamType::Boolean, 1, "running;paused",
                     EInfoAttributes::ObjectInfo) &&
         ok;
    return PlaceGraph(*map, attributes, placement, state) && ok;
}

bool BeginSurfaceColorMap(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* map = new CGUISurfaceColorMap();
    ConnectSurfaceViewer(state, "surface_id", map->GetViewer(), attributes, "");
    // One call reads all three axes, since a surface has two inputs and a value; z is the value
    // shown as colour.
    ok = ReadXYZConfigAttributes(state, map->GetViewer().GetXConfig(), map->GetViewer().GetYConfig(),
                                 map->GetViewer().GetZConfig(), attributes, "") &&
         ok;
    CGUISurfaceColorMapDrawer& drawer = map->GetDrawer();
    ReadColorMapLook(drawer, attributes);
    const SPlacement placement = SizeDrawnArea(drawer, attributes, state, false);
    CGraphPublisher publish(state, attributes);
    // The extra pixels are the only settings published for this map; unlike the scrolling map, it
    // has no pause switch and needs no timer.
    ok = publish.AddExtraPixels(drawer) && ok;
    return PlaceGraph(*map, attributes, placement, state) && ok;
}

} // namespace Velmor::AppEngine::Detail
