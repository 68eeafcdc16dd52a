#pragma once

#include "Velmor/GUI/GUIBackendFwd.h"
#include "Velmor/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Velmor/AppEngine/Connect/ConnectAppObject.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/System/Files/FolderList.h"

#include <functional>
#include <string>

namespace Velmor::Containers
{
class IConstNamedAttributes;
}
namespace Velmor::AppEngine::GUIActions
{

/** The display the actions show their boxes on, asked at every run (null: none is shown, and a
    box answers as closed). */
using GUIBackendSource = std::function<GUI::IGUIBackend*()>;

/** The attribute's text, or the fallback when absent. */
std::string ReadText(const Containers::IConstNamedAttributes& attributes, const char* name,
                     const char* fallback = "");
/** False only for "false" and "0"; the fallback when absent. */
bool ReadFlag(const Containers::IConstNamedAttributes& attributes, const char* name, bool fallback);
/** "root_path": the text normalized, split at ";", each part normalized. */
System::CFolderList ReadRootFolders(const Containers::IConstNamedAttributes& attributes);
std::string NormalizedPath(const std::string& path);

/** The value truncated toward zero when it is a root index, else -1 (also without a parameter). */
int PreferredRootIndex(const DataModel::IConstCaptureParam* parameter, std::size_t rootCount);
/** The parameter's value, inside one edit gesture. */
void SetInOneGesture(DataModel::ICaptureParam* parameter, double value);
/** The first ";"-separated part of the file types with every "*." removed. */
std::string DefaultExtensionOf(const std::string& fileTypes);

/** Where a file path that comes from a string object (restored data, which a preset or a host
    chooses) may point when an action has no root folders: the user's data folder. The product
    sets its own; until then the user's documents folder. [main thread] */
void SetUserDataFolder(const char* folder);
std::string GetUserDataFolder();
/** Whether a resolved file path that came from a string object lies, links resolved, inside the
    root folders (the user's data folder when there are none). */
bool IsStoredPathAllowed(const System::CFolderList& roots, const std::string& path);

void LogError(Core::IMessageLog* log, const std::string& text);

/** Shows the error box on the source's display, when there is one. */
void ShowError(const GUIBackendSource& display, const char* text, const char* title);

/** A factory of Action from the attributes; Action takes the attributes, the log and the source. */
template <class Action>
class TGUIActionFactory : public CBaseCustomActionFactory
{
public:
    explicit TGUIActionFactory(GUIBackendSource display = {}) : mDisplay(std::move(display)) {}
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override
    {
        auto* action = new Action(attributes, mDisplay);
        action->SetMessageLog(GetMessageLog());
        return action;
    }

private:
    GUIBackendSource mDisplay;
};

} // namespace Velmor::AppEngine::GUIActions
