#pragma once

#include "Velmor/AppEngine/Connect/IConstAppObjectsDictionary.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/Commands/TIReturnCommand.h"
#include "Velmor/Views/Widgets/CDirectoryMenuBuilder.h"
#include "Velmor/Views/Widgets/CWidgetLayoutCellBase.h"
#include "Velmor/Layout/LayoutValueWrappers.h"

#include <memory>

namespace Velmor::AppEngine
{

/** A widget element's "visible": whether its widget wants to be shown (the cell's widget-shown
    flag), a boolean named with the full id and labelled "Hide;Show". Every write notifies the
    object's listeners; a change made another way does not. The cell must outlive it. */
using CWidgetCellVisibleWrapper = Layout::TLayoutValueWrapper<GUI::Widgets::CWidgetLayoutCellBase, bool, bool>;
std::unique_ptr<CWidgetCellVisibleWrapper> CreateWidgetCellVisibleParam(GUI::Widgets::CWidgetLayoutCellBase& cell,
                                                                        const char* fullId);

/** Which object of a file selection menu a connect command binds. */
enum class EDirectoryMenuObject
{
    kFilePath,       // "file_path_string_id": a writable string, ConnectPathString
    kFileName,       // "file_name_string_id": a writable string, SetNameString
    kRootPathIndex,  // "root_path_index_param_id": a writable parameter, SetRootIndexParam
};

/** The command that binds the builder to the object named by the id once the model is complete
    (answering whether it found it); null without an id, as an element without the attribute
    gets none. The dictionary and the builder must outlive it. */
std::unique_ptr<Core::TIReturnCommand<bool>> CreateDirectoryMenuConnect(const IConstAppObjectsDictionary& objects,
                                                                      GUI::Widgets::CDirectoryMenuBuilder& builder,
                                                                      EDirectoryMenuObject which, const char* id);

/** The ".Refresh" action's command: rebuilds the menu from the folders. */
using CDirectoryMenuRefreshCommand = Core::TCommand<GUI::Widgets::CDirectoryMenuBuilder>;
inline std::unique_ptr<CDirectoryMenuRefreshCommand> CreateDirectoryMenuRefresh(
    GUI::Widgets::CDirectoryMenuBuilder& builder)
{
    return std::make_unique<CDirectoryMenuRefreshCommand>(&builder, &GUI::Widgets::CDirectoryMenuBuilder::BuildMenu);
}

} // namespace Velmor::AppEngine
