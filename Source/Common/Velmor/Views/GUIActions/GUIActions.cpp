/*
 * Ties the action type names to the factories that build the actions. Registration creates no
 * action: a factory runs later, with the attributes of one action, and hands that action its own
 * copy of the display source and the factory's message log.
 */
#include "Velmor/Views/GUIActions/GUIActions.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/Views/GUIActions/DialogActions.h"
#include "Velmor/Views/GUIActions/ObjectActions.h"
#include "Velmor/Views/GUIActions/SystemActions.h"

namespace Velmor::AppEngine::GUIActions
{

void RegisterGUIActions(CSkinModelFactory& factory, const GUIBackendSource& display)
{
    // The name is the lookup key for the action type, so changing one here breaks each skin that
    // uses it.
    factory.RegisterModelActionFactory("DisplayFileOpenDialog", new CLaunchFileOpenDialogActionFactory(display), true);
    factory.RegisterModelActionFactory("DisplayFileSaveDialog", new CLaunchFileSaveDialogActionFactory(display), true);
    factory.RegisterModelActionFactory("DisplayFolderSelectDialog", new CLaunchFolderSelectDialogActionFactory(display),
                                       true);
    factory.RegisterModelActionFactory("DisplayMessageBox", new CShowMessageBoxActionFactory(display), true);
    factory.RegisterModelActionFactory("OpenUrl", new COpenURLActionFactory(display), true);
    factory.RegisterModelActionFactory("OpenDirectory", new COpenDirectoryActionFactory(display), true);
    factory.RegisterModelActionFactory("DisplayObjectLoadDialog", new CLaunchObjectLoadDialogActionFactory(display),
                                       true);
    factory.RegisterModelActionFactory("DisplayObjectSaveDialog", new CLaunchObjectSaveDialogActionFactory(display),
                                       true);
    // The display source goes in here because the shared factory template takes one; the copy
    // action itself ignores it.
    factory.RegisterModelActionFactory("CopyObject", new CCopyObjectActionFactory(display), true);
    factory.RegisterModelActionFactory("PasteObject", new CPasteObjectActionFactory(display), true);
    // The template passes only attributes and display, so "embedded" keeps its default of false
    // and these two actions read their own file path, root folders and index parameter.
    factory.RegisterModelActionFactory("LoadObject", new CLoadObjectActionFactory(display), true);
    factory.RegisterModelActionFactory("SaveObject", new CSaveObjectActionFactory(display), true);
}

} // namespace Velmor::AppEngine::GUIActions
