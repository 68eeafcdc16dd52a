#pragma once

#include <string>

namespace Velmor::Core
{
class ICapture;
class ICommand;
class IConstCapture;
} // namespace Velmor::Core
namespace Velmor::GUI
{
class CGUIContext;
class CLightWidget;
class CWidget;
} // namespace Velmor::GUI
namespace Velmor::Layout
{
class ILayoutCell;
class ITableLayoutRow;
} // namespace Velmor::Layout

namespace Velmor::AppEngine
{

class ISkinModel;
class ISkinWidgetOpenList;

/** The data of one loaded skin: its model and what its elements register with it, released when
    the skin unloads. [main thread] */
class ISkinUI
{
public:
    virtual ~ISkinUI() = default;
    virtual ISkinModel& GetSkinModel() = 0;
    /** The user's edit gesture behind the model's "gui." objects; null when there is none. */
    virtual Core::ICapture* GetCapture() = 0;
    virtual double GetScaleFactor() const = 0;
    virtual int GetRefreshPriority() const = 0;
    virtual void SetRefreshPriority(int priority) = 0;
    virtual ISkinWidgetOpenList& GetWidgetOpenList() = 0;
    /** Null: the list stands alone. Otherwise it takes the parent's enabled state and opens with it. */
    virtual void SetParentWidgetOpenList(ISkinWidgetOpenList* parent) = 0;
    /** A cell built outside every other cell; owned from now on. */
    virtual void AddRootCell(Layout::ILayoutCell* cell) = 0;
    /** A row added to a table of the enclosing build; removed from it on Unload. */
    virtual void AddTableRow(Layout::ITableLayoutRow* row) = 0;
    /** A light widget an element made; owned from now on, released after the cells. */
    virtual void AddLightWidget(GUI::CLightWidget* widget) = 0;
    /** Releases everything registered with it and empties the skin model. */
    virtual void Unload() = 0;
    /** Run once when the skin's model is disconnected; owned from now on. */
    virtual void AddDisconnectCommand(Core::ICommand* command) = 0;
    /** Run at every close of the skin (a window's native object is destroyed); owned from now on,
        deleted at Unload. */
    virtual void AddCloseCommand(Core::ICommand* command) = 0;
    /** A native widget an element made; owned from now on, released after the cells. */
    virtual void AddWidget(GUI::CWidget* widget) = 0;
    /** What the skin's windows and native widgets are made with; null where the skin makes none. */
    virtual const GUI::CGUIContext* GetGUIContext() const = 0;
    /** A font file the skin registered for the process; its registration is withdrawn on Unload. */
    virtual void AddFontFile(const std::string& path) = 0;
    /** An element's edit gesture, counted as a gesture of the skin; not owned, forgotten at
        disconnection. */
    virtual void AddCapture(const Core::IConstCapture* capture) = 0;
    /** Forgets every registration of the source. */
    virtual void RemoveCapture(const Core::IConstCapture* capture) = 0;
};

} // namespace Velmor::AppEngine
