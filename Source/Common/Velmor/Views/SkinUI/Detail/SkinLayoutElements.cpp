// The layout containers: COLUMN, ROW, CELL and LAYER_STACK open a group cell for their content,
// TABLE a table whose TABLE_ROW elements start rows, WIDGET a plain drawn area.

#include "Velmor/Views/SkinUI/Detail/SkinCellAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Layout/CGroupLayoutCell.h"
#include "Velmor/Layout/CTableLayoutCell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

/** A side in pixels at the scale, half away from zero, within the skin bound. */
int ScaledSide(int side, double scale)
{
    const double pixels = side * scale;
    // The negated test also catches NaN, which fails every comparison, so a NaN scale gives 0 and
    // never reaches the cast to int.
    if (!(pixels >= 0.0))
        return 0;
    // The bound is applied before the cast because converting a double beyond the range of int is
    // undefined. A side of 15 at scale 1.5 is 22.5 and becomes 23.
    return static_cast<int>(std::round(std::min(pixels, static_cast<double>(kMaxSkinSide))));
}

// Shared by the four group containers, which differ only in the layout type they pass. A step that
// fails only clears ok: the cell is still configured and handed to AddLayoutCell, and the failure
// shows in the result.
bool BeginGroupCell(const SkinAttributes& attributes, CSkinBuildState& state, Layout::ELayoutType type)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto read = [&](const char* name, int defaultValue, int lowest) {
        return state.ClampLength(Containers::GetIntAttribute(attributes, name, defaultValue), lowest, name);
    };
    const int margin = read("margin", 0, -kMaxSkinSide);
    // Here a missing width or height counts as 0, unlike the second reading below, where it is -1.
    // The common margin is the default for both directions: margin 4 with h_margin 10 gives 10
    // horizontally and 4 vertically.
    auto* cell = new Layout::CGroupLayoutCell(
        read("width", 0, 0), read("height", 0, 0), read("h_margin", margin, -kMaxSkinSide),
        read("v_margin", margin, -kMaxSkinSide), read("spacing", 0, -kMaxSkinSide), static_cast<std::int32_t>(type));
    // The call stands left of && so that it runs even when ok is already false; the other way
    // round, an earlier style failure would skip the attributes.
    ok = ReadGroupLayoutAttributes(*cell, attributes, state.mLog, &state.mModelFactory) && ok;
    // A dimension not given fits the content.
    const int width = read("width", -1, -1);
    const int height = read("height", -1, -1);
    // -1 marks a dimension as not given, and each one is decided separately: width 200 without a
    // height keeps the width, fits the height and sets the explicit size to (200, -1).
    cell->SetFitWidth(width == -1);
    cell->SetFitHeight(height == -1);
    cell->SetExplicitSize(Core::C2DSize(width, height));
    ok = state.AddLayoutCell(cell, attributes) && ok;
    return ok;
}

} // namespace

bool BeginColumn(const SkinAttributes& attributes, CSkinBuildState& state)
{
    return BeginGroupCell(attributes, state, Layout::ELayoutType::Vertical);
}

bool BeginRow(const SkinAttributes& attributes, CSkinBuildState& state)
{
    return BeginGroupCell(attributes, state, Layout::ELayoutType::Horizontal);
}

// The one group container whose direction comes from its attributes instead of being fixed by the
// element.
bool BeginCell(const SkinAttributes& attributes, CSkinBuildState& state)
{
    return BeginGroupCell(attributes, state, ReadLayoutType(attributes));
}

bool BeginLayerStack(const SkinAttributes& attributes, CSkinBuildState& state)
{
    return BeginGroupCell(attributes, state, Layout::ELayoutType::Stack);
}

bool BeginTable(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto read = [&](const char* name, int defaultValue, int lowest) {
        return state.ClampLength(Containers::GetIntAttribute(attributes, name, defaultValue), lowest, name);
    };
    const int margin = read("margin", 0, -kMaxSkinSide);
    const int spacing = read("spacing", 0, -kMaxSkinSide);
    // -1 stands for not given and falls back to the common spacing: spacing 6 with h_spacing 2
    // gives 2 horizontally and 6 vertically.
    int hSpacing = read("h_spacing", -1, -kMaxSkinSide);
    int vSpacing = read("v_spacing", -1, -kMaxSkinSide);
    auto* table = new Layout::CTableLayoutCell(
        0, 0, read("h_margin", margin, -kMaxSkinSide), read("v_margin", margin, -kMaxSkinSide),
        hSpacing == -1 ? spacing : hSpacing, vSpacing == -1 ? spacing : vSpacing);
    ok = ReadCellDisplayAttributes(*table, attributes, state.mLog, &state.mModelFactory) && ok;
    // From here until EndTable this is the table that new rows join. It is pushed whether or not
    // the later steps succeed, so the pop in EndTable matches it.
    state.mTables.push_back(table);
    const int width = read("width", -1, -1);
    const int height = read("height", -1, -1);
    table->SetFitWidth(width == -1);
    table->SetFitHeight(height == -1);
    table->SetExplicitSize(Core::C2DSize(width, height));
    ok = state.AddLayoutCell(table, attributes) && ok;
    return ok;
}

// Removing the innermost table makes the one around it current again, so rows that follow a nested
// table go to the outer one.
bool EndTable(CSkinBuildState& state)
{
    if (!state.mTables.empty())
        state.mTables.pop_back();
    state.PopElementLevel();
    return true;
}

bool BeginTableRow(const SkinAttributes& attributes, CSkinBuildState& state)
{
    state.BeginElementStyle(attributes, false);
    // The innermost open table wins; with none open, rows go to the table supplied by the
    // enclosing build, if there is one.
    Layout::CTableLayoutCell* table = !state.mTables.empty() ? state.mTables.back() : state.mRoot.table;
    if (table == nullptr)
    {
        state.Log(0, "Cannot TABLE_ROW element outside a TABLE element.");
        return false;
    }
    Layout::CTableLayoutCell::SRowOptions options;
    // A missing or empty height leaves the row options at their defaults. The check for empty text
    // also keeps the index of the last character below valid.
    if (const char* height = attributes.GetValue("height"); height != nullptr && *height != '\0')
    {
        if (height[std::strlen(height) - 1] == '%')
        {
            // NaN as the default tells an unreadable number from a real 0, and the finite check
            // then leaves relativeHeight untouched. A percentage read as 25 is stored as 0.25.
            const double percent =
                Containers::GetDoubleAttribute(attributes, "height", std::numeric_limits<double>::quiet_NaN());
            if (std::isfinite(percent))
                options.relativeHeight = static_cast<float>(percent * 0.01);
        }
        else
        {
            // The lowest int serves as the marker for unreadable text because -1 is itself an
            // accepted height here.
            const int pixels = Containers::GetIntAttribute(attributes, "height", std::numeric_limits<int>::min());
            if (pixels != std::numeric_limits<int>::min())
                options.height = state.ClampLength(pixels, -1, "height");
        }
    }
    options.flex = Containers::GetFloatAttribute(attributes, "flex", 0.0f);
    Layout::ITableLayoutRow* row = table->AddRow(options);
    // A row of the enclosing build's table goes when this skin unloads.
    if (table == state.mRoot.table && row != nullptr)
        state.mSkinUI.AddTableRow(row);
    return true;
}

// Undoes the style level opened by BeginTableRow. Each stack is checked on its own, so an end with
// nothing left to pop changes nothing.
bool EndTableRow(CSkinBuildState& state)
{
    // The row pushed no cell: only its style level goes.
    if (!state.mFonts.empty())
        state.mFonts.pop_back();
    if (!state.mEscapements.empty())
        state.mEscapements.pop_back();
    if (!state.mTextColors.empty())
        state.mTextColors.pop_back();
    return true;
}

bool BeginWidget(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    Graphics::C2DGraphicsBase* drawer = nullptr;
    // The presence of the attribute alone selects the colour drawer; the empty colour is the
    // fallback passed to the reader.
    if (attributes.GetValue("background_color") != nullptr)
    {
        const Containers::CAttributeColor color = Containers::GetColorAttribute(attributes, "background_color", {});
        drawer = new Graphics::CColorDrawer(color.red, color.green, color.blue, true);
    }
    else
        drawer = new Graphics::C2DEmptyGraphics(true, true);
    auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    SPlacement placement;
    // A side that is not given becomes 0 with its fit flag set: width 120 alone gives the size
    // (120, 0) and a fitted height.
    placement.size = Core::C2DSize(width == -1 ? 0 : width, height == -1 ? 0 : height);
    placement.fitWidth = width == -1;
    placement.fitHeight = height == -1;
    const bool placed = state.PlaceLightWidget(*widget, attributes, placement, true);
    // The drawer is sized here only when both sides are known. The element's scale and the
    // enclosing one multiply: 100 by 40 at 1.5 and 2 becomes 300 by 120, subject to the side
    // bound. The drawer must still be alive after the placement above.
    if (width != -1 && height != -1)
    {
        const double scale = state.mElementScale * state.GetEnclosingScale();
        drawer->SetSize(Core::C2DSize(ScaledSide(width, scale), ScaledSide(height, scale)));
    }
    return ok && placed;
}

// Closes in the reverse order of BeginWidget, which opens the style level first and places the
// widget afterwards.
bool EndWidget(CSkinBuildState& state)
{
    state.PopWidgetFrame();
    state.PopElementLevel();
    return true;
}

// The end for elements that keep no state beyond their level; EndTable and EndWidget drop their
// own entry before making the same call.
bool EndElementLevel(CSkinBuildState& state)
{
    state.PopElementLevel();
    return true;
}

} // namespace Velmor::AppEngine::Detail
