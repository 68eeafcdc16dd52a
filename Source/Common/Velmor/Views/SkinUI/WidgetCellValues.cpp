/*
 * Makes the objects through which a skin reaches a widget cell and a file selection menu: a
 * boolean parameter that reads and writes the cell's shown flag directly, and commands that look
 * up a model object by id and hand it to the matching method of the menu builder. The caller owns
 * what is returned.
 */
#include "Velmor/Views/SkinUI/WidgetCellValues.h"

#include "Velmor/AppEngine/Connect/TConnectCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"

namespace Velmor::AppEngine
{

using GUI::Widgets::CDirectoryMenuBuilder;
using GUI::Widgets::CWidgetLayoutCellBase;

std::unique_ptr<CWidgetCellVisibleWrapper> CreateWidgetCellVisibleParam(CWidgetLayoutCellBase& cell,
                                                                        const char* fullId)
{
    auto param = std::make_unique<CWidgetCellVisibleWrapper>(&cell, &CWidgetLayoutCellBase::IsWidgetShown,
                                                             &CWidgetLayoutCellBase::SetWidgetShown);
    DataModel::Objects::CParamInfo& info = param->GetInfoForChange();
    info.SetName(fullId != nullptr ? fullId : "");
    info.SetType(DataModel::Objects::EParamType::Boolean);
    info.SetMinValue(0.0);
    info.SetMaxValue(1.0);
    // Taken from the flag as it stands now: a cell hidden before this call gets default 0.0, and
    // later changes do not move it.
    info.SetDefaultValue(cell.IsWidgetShown() ? 1.0 : 0.0);
    info.SetValueToText(new DataModel::Objects::CEnumToText("Hide;Show", 0), true);
    return param;
}

std::unique_ptr<Core::TIReturnCommand<bool>> CreateDirectoryMenuConnect(
    const IConstAppObjectsDictionary& objects, CDirectoryMenuBuilder& builder, EDirectoryMenuObject which,
    const char* id)
{
    if (id == nullptr)
        return nullptr;
    switch (which)
    {
        case EDirectoryMenuObject::kFilePath:
            return std::make_unique<TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureString>>(
                objects, builder, &CDirectoryMenuBuilder::ConnectPathString, id);
        case EDirectoryMenuObject::kFileName:
            return std::make_unique<TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureString>>(
                objects, builder, &CDirectoryMenuBuilder::SetNameString, id);
        case EDirectoryMenuObject::kRootPathIndex:
            return std::make_unique<TConnectCommand<CDirectoryMenuBuilder, DataModel::ICaptureParam>>(
                objects, builder, &CDirectoryMenuBuilder::SetRootIndexParam, id);
    }
    // Reached only when the value matches none of the enumerators; the caller gets null, as it
    // does without an id.
    return nullptr;
}

} // namespace Velmor::AppEngine
