#pragma once

#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueSubStructWrapper.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/Layout/CGroupLayoutCell.h"
#include "Velmor/Layout/IGroupLayoutCell.h"
#include "Velmor/Layout/ILayoutOptions.h"

#include <memory>

namespace Velmor::Layout
{

/** Layout values published as model parameters under an element's id, so that scripts, links
    and controls can change a layout at run time. Each is a value wrapper over the owner's getter
    and setter; the owner must outlive it. */
using IConstLayoutParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
using ILayoutParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

template <class Owner, class T, class TSet>
using TLayoutValueWrapper =
    DataModel::TCaptureValueWrapper<Owner, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, T, TSet>;
template <class Struct>
using TCellMemberWrapper = DataModel::TCaptureValueSubStructWrapper<
    ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, Struct, int, int>;

using CGroupLayoutTypeWrapper = TLayoutValueWrapper<CGroupLayoutCell, ELayoutType, int>;
using CGroupIntWrapper = TLayoutValueWrapper<CGroupLayoutCell, int, int>;
using CGroupBoolWrapper = TLayoutValueWrapper<CGroupLayoutCell, bool, bool>;
using IGroupIntWrapper = TLayoutValueWrapper<IGroupLayoutCell, int, int>;
using IGroupHAlignWrapper = TLayoutValueWrapper<IGroupLayoutCell, Core::Align::EHAlign, int>;
using IGroupVAlignWrapper = TLayoutValueWrapper<IGroupLayoutCell, Core::Align::EVAlign, int>;
using ICellBoolWrapper = TLayoutValueWrapper<ILayoutCell, bool, bool>;
using ICellDoubleWrapper = TLayoutValueWrapper<ILayoutCell, double, double>;
using ICellSizeMemberWrapper = TCellMemberWrapper<Core::C2DSize>;
using ICellPointMemberWrapper = DataModel::TConstCaptureValueSubStructWrapper<
    ILayoutCell, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, Core::C2DPoint, int>;
using ICellVectorMemberWrapper = TCellMemberWrapper<Core::C2DVector>;
using IOptionsHAlignWrapper = TLayoutValueWrapper<ILayoutOptions, Core::Align::EHAlign, int>;
using IOptionsVAlignWrapper = TLayoutValueWrapper<ILayoutOptions, Core::Align::EVAlign, int>;
using IOptionsFloatWrapper = TLayoutValueWrapper<ILayoutOptions, float, float>;

/** The published value of a cell's "display", "scaling", "width", "height", "min_width",
    "min_height", "max_width", "max_height", "h_offset" or "v_offset"; null for another name.
    "width" and "height" write through SetFixedWidth and SetFixedHeight. */
std::unique_ptr<ILayoutParam> CreateCellParam(ILayoutCell& cell, const char* attribute);
/** The read-only "h_position" or "v_position" of a cell; null for another name. */
std::unique_ptr<IConstLayoutParam> CreateCellPositionParam(ILayoutCell& cell, const char* attribute);
/** "h_align", "v_align" or "flex" of a cell's options; null for another name. */
std::unique_ptr<ILayoutParam> CreateOptionsParam(ILayoutOptions& options, const char* attribute);
/** "h_margin", "v_margin" (over the range given), "internal_h_align" or "internal_v_align". */
std::unique_ptr<ILayoutParam> CreateGroupParam(IGroupLayoutCell& group, const char* attribute, int min = -100,
                                               int max = 100);
/** "layout_type", "spacing" (over the range given) or "reflow" of a group. */
std::unique_ptr<ILayoutParam> CreateGroupLayoutParam(CGroupLayoutCell& group, const char* attribute, int min = -100,
                                                     int max = 100);

} // namespace Velmor::Layout
