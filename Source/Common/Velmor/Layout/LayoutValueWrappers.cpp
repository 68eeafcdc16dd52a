/*
 * Publishes layout properties as model parameters by matching an attribute name to a getter and
 * setter of the owner. Each factory tests the name, binds a wrapper to the object passed in, and
 * describes it through FillInfo before handing it back as an interface. Values are then read and
 * written through the owner, while the range and the default are copied once at creation and do
 * not follow later changes. An unknown or null name gives null, so a caller can try one factory
 * after another.
 */
#include "Velmor/Layout/LayoutValueWrappers.h"

#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Velmor::Layout
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;

// Upper bound where no tighter limit applies; a double holds the largest 32-bit int exactly, so
// the conversion loses nothing.
constexpr double kLargestPixel = std::numeric_limits<int>::max();

// Selects the text converter FillInfo installs; None installs nothing and leaves the info's own
// setting alone.
enum class ELayoutText
{
    Number, // "%.0f"
    Enumeration,
    None,
};

// Describes a parameter to its users. An Enumeration needs its semicolon-separated texts, because
// the pointer is passed on unchecked; the null default suits only the other two kinds.
void FillInfo(CParamInfo& info, const char* name, EParamType type, double min, double max, double defaultValue,
              ELayoutText text, const char* texts = nullptr)
{
    info.SetName(name);
    info.SetType(type);
    info.SetMinValue(min);
    info.SetMaxValue(max);
    info.SetDefaultValue(defaultValue);
    // The new converter is not kept here, so the info has to take charge of it.
    if (text == ELayoutText::Number)
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
    else if (text == ELayoutText::Enumeration)
        info.SetValueToText(new DataModel::Objects::CEnumToText(texts, 0), true);
}

// Exact, case-sensitive match. The null test comes first because strcmp must not be given a null
// pointer; a null attribute thus matches no name.
bool Is(const char* attribute, const char* name)
{
    return attribute != nullptr && std::strcmp(attribute, name) == 0;
}

/** The integer range a published width or height allows: the minimum (at least 0) to the
    maximum, or to the largest int without one. */
void SizeRange(int minimum, int maximum, double& low, double& high)
{
    // An unset minimum of -1 becomes 0, while a maximum of 0 still counts as a limit: limits -1
    // and 300 give 0 to 300, and -1 and -1 give 0 to the largest int.
    low = std::max(0, minimum);
    high = maximum >= 0 ? maximum : kLargestPixel;
}

} // namespace

// Size and limits are read once up front, so a range built from them keeps the limits the cell had
// at this moment.
std::unique_ptr<ILayoutParam> CreateCellParam(ILayoutCell& cell, const char* attribute)
{
    const Core::C2DSize size = cell.GetSize();
    const Core::C2DSize minimum = cell.GetMinSize();
    const Core::C2DSize maximum = cell.GetMaxSize();
    if (Is(attribute, "display"))
    {
        // Bound to the cell's own display flag, not to IsShownInTree, so hiding a parent does not
        // change the published value.
        auto param = std::make_unique<ICellBoolWrapper>(&cell, &ILayoutCell::IsDisplayed, &ILayoutCell::SetDisplayed);
        FillInfo(param->GetInfoForChange(), "Display", EParamType::Boolean, 0, 1, cell.IsDisplayed() ? 1 : 0,
                 ELayoutText::Enumeration, "false;true");
        return param;
    }
    if (Is(attribute, "scaling"))
    {
        auto param = std::make_unique<ICellDoubleWrapper>(&cell, &ILayoutCell::GetScaling, &ILayoutCell::SetScaling);
        // The upper bound grows with the current scaling so that the default stays inside the
        // range: a scaling of 250 gives 0 to 250, one of 2 gives 0 to 100. No whole-number text is
        // used, as it would show 1.25 as 1.
        FillInfo(param->GetInfoForChange(), "Scaling", EParamType::Real, 0, std::max(100.0, cell.GetScaling()),
                 cell.GetScaling(), ELayoutText::None);
        return param;
    }
    if (Is(attribute, "width") || Is(attribute, "height"))
    {
        const bool width = Is(attribute, "width");
        // Reads one dimension of the laid-out size but writes a fixed size, so reading back can
        // differ from what was written. The size event is passed along because layout changes the
        // size without going through this parameter.
        auto param = std::make_unique<ICellSizeMemberWrapper>(
            &cell, &ILayoutCell::GetSize, width ? &Core::C2DSize::GetWidth : &Core::C2DSize::GetHeight,
            width ? &Core::C2DSize::SetWidth : &Core::C2DSize::SetHeight,
            width ? &ILayoutCell::SetFixedWidth : &ILayoutCell::SetFixedHeight, &cell.GetSizeChangedEvent());
        double low = 0;
        double high = 0;
        if (width)
            SizeRange(minimum.width, maximum.width, low, high);
        else
            SizeRange(minimum.height, maximum.height, low, high);
        FillInfo(param->GetInfoForChange(), width ? "Width" : "Height", EParamType::Integer, low, high,
                 width ? size.width : size.height, ELayoutText::Number);
        return param;
    }
    const bool minimumSize = Is(attribute, "min_width") || Is(attribute, "min_height");
    const bool maximumSize = Is(attribute, "max_width") || Is(attribute, "max_height");
    if (minimumSize || maximumSize)
    {
        const bool width = Is(attribute, "min_width") || Is(attribute, "max_width");
        // The limits are set as whole sizes, so the wrapper gets the getter as well as the setter
        // and can change one dimension while keeping the other.
        auto param = std::make_unique<ICellSizeMemberWrapper>(
            &cell, minimumSize ? &ILayoutCell::GetMinSize : &ILayoutCell::GetMaxSize,
            width ? &Core::C2DSize::GetWidth : &Core::C2DSize::GetHeight,
            width ? &Core::C2DSize::SetWidth : &Core::C2DSize::SetHeight,
            minimumSize ? &ILayoutCell::SetMinSize : &ILayoutCell::SetMaxSize);
        const Core::C2DSize limit = minimumSize ? minimum : maximum;
        // Indexed by minimum first and width second: "max_width" picks [0][1], "Max Width". The
        // range below starts at -1 so that "not set" can be expressed.
        static const char* const kNames[2][2] = {{"Max Height", "Max Width"}, {"Min Height", "Min Width"}};
        FillInfo(param->GetInfoForChange(), kNames[minimumSize ? 1 : 0][width ? 1 : 0], EParamType::Integer, -1,
                 kLargestPixel, width ? limit.width : limit.height, ELayoutText::Number);
        return param;
    }
    if (Is(attribute, "h_offset") || Is(attribute, "v_offset"))
    {
        const bool horizontal = Is(attribute, "h_offset");
        // GetOffset and SetOffset carry both axes, so the member accessors pick the one that this
        // parameter stands for.
        auto param = std::make_unique<ICellVectorMemberWrapper>(
            &cell, &ILayoutCell::GetOffset, horizontal ? &Core::C2DVector::GetDX : &Core::C2DVector::GetDY,
            horizontal ? &Core::C2DVector::SetDX : &Core::C2DVector::SetDY, &ILayoutCell::SetOffset);
        // The range starts at 0 although offsets may be negative; writes are not limited by it.
        FillInfo(param->GetInfoForChange(), horizontal ? "Horizontal Offset" : "Vertical Offset", EParamType::Integer,
                 0, kLargestPixel, 0, ELayoutText::Number);
        return param;
    }
    return nullptr;
}

// Kept apart from CreateCellParam because a position is the outcome of Place: the wrapper gets no
// setter, only the event that reports a move.
std::unique_ptr<IConstLayoutParam> CreateCellPositionParam(ILayoutCell& cell, const char* attribute)
{
    if (!Is(attribute, "h_position") && !Is(attribute, "v_position"))
        return nullptr;
    const bool horizontal = Is(attribute, "h_position");
    auto param = std::make_unique<ICellPointMemberWrapper>(
        &cell, &ILayoutCell::GetPosition, horizontal ? &Core::C2DPoint::GetX : &Core::C2DPoint::GetY,
        &cell.GetPositionChangedEvent());
    const Core::C2DPoint position = cell.GetPosition();
    FillInfo(param->GetInfoForChange(), horizontal ? "H Position" : "V Position", EParamType::Integer, 0,
             kLargestPixel, horizontal ? position.x : position.y, ELayoutText::Number);
    return param;
}

std::unique_ptr<ILayoutParam> CreateOptionsParam(ILayoutOptions& options, const char* attribute)
{
    if (Is(attribute, "h_align"))
    {
        // The getter answers the enum and the setter takes an int, hence the separate set type of
        // the wrapper. The texts must stand in the order of the enum's values, since the parameter
        // carries the bare number.
        auto param =
            std::make_unique<IOptionsHAlignWrapper>(&options, &ILayoutOptions::GetHAlign, &ILayoutOptions::SetHAlign);
        FillInfo(param->GetInfoForChange(), "H Align", EParamType::Integer, 0, 2,
                 static_cast<double>(options.GetHAlign()), ELayoutText::Enumeration, "left;center;right");
        return param;
    }
    if (Is(attribute, "v_align"))
    {
        auto param =
            std::make_unique<IOptionsVAlignWrapper>(&options, &ILayoutOptions::GetVAlign, &ILayoutOptions::SetVAlign);
        FillInfo(param->GetInfoForChange(), "V Align", EParamType::Integer, 0, 2,
                 static_cast<double>(options.GetVAlign()), ELayoutText::Enumeration, "top;center;bottom");
        return param;
    }
    if (Is(attribute, "flex"))
    {
        auto param = std::make_unique<IOptionsFloatWrapper>(&options, &ILayoutOptions::GetFlex, &ILayoutOptions::SetFlex);
        // The range only describes the parameter; SetFlex itself is bound directly and gets no
        // limit from here.
        FillInfo(param->GetInfoForChange(), "Flex", EParamType::Real, 0, 100, options.GetFlex(), ELayoutText::Number);
        return param;
    }
    return nullptr;
}

// The caller's min and max apply to the margins only; the alignments keep the fixed range 0 to 2
// of their three texts.
std::unique_ptr<ILayoutParam> CreateGroupParam(IGroupLayoutCell& group, const char* attribute, int min, int max)
{
    if (Is(attribute, "h_margin") || Is(attribute, "v_margin"))
    {
        const bool horizontal = Is(attribute, "h_margin");
        auto param = std::make_unique<IGroupIntWrapper>(
            &group, horizontal ? &IGroupLayoutCell::GetHMargin : &IGroupLayoutCell::GetVMargin,
            horizontal ? &IGroupLayoutCell::SetHMargin : &IGroupLayoutCell::SetVMargin);
        FillInfo(param->GetInfoForChange(), horizontal ? "H Margin" : "V Margin", EParamType::Integer, min, max,
                 horizontal ? group.GetHMargin() : group.GetVMargin(), ELayoutText::Number);
        return param;
    }
    if (Is(attribute, "internal_h_align"))
    {
        auto param = std::make_unique<IGroupHAlignWrapper>(&group, &IGroupLayoutCell::GetInternalHAlign,
                                                           &IGroupLayoutCell::SetInternalHAlign);
        FillInfo(param->GetInfoForChange(), "Internal H-Align", EParamType::Integer, 0, 2,
                 static_cast<double>(group.GetInternalHAlign()), ELayoutText::Enumeration, "left;center;right");
        return param;
    }
    if (Is(attribute, "internal_v_align"))
    {
        auto param = std::make_unique<IGroupVAlignWrapper>(&group, &IGroupLayoutCell::GetInternalVAlign,
                                                           &IGroupLayoutCell::SetInternalVAlign);
        FillInfo(param->GetInfoForChange(), "Internal V-Align", EParamType::Integer, 0, 2,
                 static_cast<double>(group.GetInternalVAlign()), ELayoutText::Enumeration, "top;center;bottom");
        return param;
    }
    return nullptr;
}

// Takes the concrete group class because layout type, spacing and reflow are not part of
// IGroupLayoutCell. Only spacing uses min and max.
std::unique_ptr<ILayoutParam> CreateGroupLayoutParam(CGroupLayoutCell& group, const char* attribute, int min, int max)
{
    if (Is(attribute, "layout_type"))
    {
        auto param = std::make_unique<CGroupLayoutTypeWrapper>(&group, &CGroupLayoutCell::GetLayoutType,
                                                               &CGroupLayoutCell::SetLayoutType);
        // The text list has to follow the numeric order of ELayoutType: 0 shows as "horizontal", 2
        // as "stack".
        FillInfo(param->GetInfoForChange(), "Layout", EParamType::Integer, 0, 2,
                 static_cast<double>(group.GetLayoutType()), ELayoutText::Enumeration, "horizontal;vertical;stack");
        return param;
    }
    if (Is(attribute, "spacing"))
    {
        auto param =
            std::make_unique<CGroupIntWrapper>(&group, &CGroupLayoutCell::GetSpacing, &CGroupLayoutCell::SetSpacing);
        FillInfo(param->GetInfoForChange(), "Spacing", EParamType::Integer, min, max, group.GetSpacing(),
                 ELayoutText::Number);
        return param;
    }
    if (Is(attribute, "reflow"))
    {
        auto param =
            std::make_unique<CGroupBoolWrapper>(&group, &CGroupLayoutCell::IsReflow, &CGroupLayoutCell::SetReflow);
        FillInfo(param->GetInfoForChange(), "Reflow", EParamType::Boolean, 0, 1, group.IsReflow() ? 1 : 0,
                 ELayoutText::Enumeration, "Off;On");
        return param;
    }
    return nullptr;
}

} // namespace Velmor::Layout
