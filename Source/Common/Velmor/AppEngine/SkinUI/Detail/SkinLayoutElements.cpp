// The layout containers: COLUMN, ROW, CELL and LAYER_STACK open a group cell for their content.

#include "Velmor/AppEngine/SkinUI/Detail/SkinElements.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Layout/CGroupLayoutCell.h"

#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

// Opens one element level: first the style, then a group cell of the given type. A style that
// fails is remembered in ok but does not stop the cell from being made.
bool BeginGroupCell(const SkinAttributes& attributes, CSkinBuildState& state, Layout::ELayoutType type)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto read = [&](const char* name, int defaultValue, int lowest) {
        return state.ClampLength(Containers::GetIntAttribute(attributes, name, defaultValue), lowest, name);
    };
    // The common margin is the default of both directions: margin 10 with v_margin 4 gives 10
    // horizontally and 4 vertically.
    const int margin = read("margin", 0, -kMaxSkinSide);
    auto* cell = new Layout::CGroupLayoutCell(
        read("width", 0, 0), read("height", 0, 0), read("h_margin", margin, -kMaxSkinSide),
        read("v_margin", margin, -kMaxSkinSide), read("spacing", 0, -kMaxSkinSide), static_cast<std::int32_t>(type));
    // A dimension not given fits the content.
    const int width = read("width", -1, -1);
    const int height = read("height", -1, -1);
    // Here -1 marks a missing size, whereas the constructor received 0 for it. An explicit 0
    // therefore stays a fixed size of 0 and does not fit the content.
    cell->SetFitWidth(width == -1);
    cell->SetFitHeight(height == -1);
    cell->SetExplicitSize(Core::C2DSize(width, height));
    // The call stands left of the && so that it runs even after a failed style; swapped, the new
    // cell would never be added.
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

bool BeginCell(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // A missing or unknown layout_type stays vertical, which makes the cell behave like a COLUMN.
    Layout::ELayoutType type = Layout::ELayoutType::Vertical;
    if (Containers::IsAttributeEqual(attributes, "layout_type", "row"))
        type = Layout::ELayoutType::Horizontal;
    else if (Containers::IsAttributeEqual(attributes, "layout_type", "layer_stack"))
        type = Layout::ELayoutType::Stack;
    return BeginGroupCell(attributes, state, type);
}

bool BeginLayerStack(const SkinAttributes& attributes, CSkinBuildState& state)
{
    return BeginGroupCell(attributes, state, Layout::ELayoutType::Stack);
}

bool EndElementLevel(CSkinBuildState& state)
{
    // Pops without asking whether the begin succeeded, since reading goes on after a begin that
    // returned false.
    state.PopElementLevel();
    return true;
}

} // namespace Velmor::AppEngine::Detail
