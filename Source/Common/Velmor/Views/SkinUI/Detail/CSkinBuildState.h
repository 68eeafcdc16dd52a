#pragma once

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Commands/TIReturnCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Core
{
class IMessageLog;
}
namespace Velmor::GUI
{
class CLightWidget;
class CWidget;
class IChildCreate;
class IMenu;
class IWindow;
namespace OpenGL
{
class I3DObject;
}
namespace Widgets
{
class CWidgetLayoutCellBase;
}
} // namespace Velmor::GUI
namespace Velmor::Graphics
{
class I2DGraphics;
}
namespace Velmor::Layout
{
class CTableLayoutCell;
class ILayoutCell;
class ITableLayoutRow;
} // namespace Velmor::Layout

namespace Velmor::AppEngine
{

class CCustomWidgetParser;
class CSkinParser;
class ISkinUI;
class ISkinWidgetOpenList;

namespace Detail
{

using SkinAttributes = Containers::IConstNamedAttributes;

/** A skin is outside input: no length it gives (a side, a margin, a spacing) exceeds this many
    pixels; a larger one is clamped with a warning. */
inline constexpr int kMaxSkinSide = 16384;

/** An open menu item, waiting for its end. */
class CMenuItemConnect;

/** Where new widgets go (widget stack) or after what they go (second stack). */
struct SWidgetEntry
{
    GUI::IWindow* window = nullptr;
    GUI::CWidget* nativeWidget = nullptr;
    GUI::CLightWidget* lightHost = nullptr;
    /** Set when an "opengl" light widget is placed in a native adapter. */
    bool openGL = false;
};

/** The font of an open element: its description and the size mode its element settled. */
struct SFontEntry
{
    SSkinFont font;
    int sizeMode = 0;
};

/** How a widget goes into the layout. */
struct SPlacement
{
    /** Pixels; -1 on an axis that fits its content. */
    Core::C2DSize size{-1, -1};
    bool fitWidth = true;
    bool fitHeight = true;
    /** The size becomes the cell's declared size. */
    bool applySize = true;
    /** Before the element's "mouse_sensitive". */
    bool mouseSensitiveByDefault = false;
};

/** A build context: what each stack stands for while it is empty. */
struct CHandlerState
{
    Layout::ILayoutCell* rootCell = nullptr;
    Layout::ILayoutCell* rootCellInsertionPoint = nullptr;
    Layout::CTableLayoutCell* table = nullptr;
    Layout::ITableLayoutRow* tableInsertionRow = nullptr;
    SWidgetEntry widgetEntry;
    SWidgetEntry secondEntry;
    GUI::OpenGL::I3DObject* container3D = nullptr;
    GUI::OpenGL::I3DObject* lastClosed3DSibling = nullptr;
    ISkinWidgetOpenList* openList = nullptr;
    SFontEntry font;
    double fontEscapement = 0.0;
    std::uint32_t textColor = 0x000000;
    bool lightWidgetsAllowed = true;
};

/** How deep each stack of the build state is. */
struct SStackDepths
{
    std::size_t cells = 0, tables = 0, containers3D = 0, widgets = 0, seconds = 0, fonts = 0, escapements = 0,
                textColors = 0, menuItems = 0, openLists = 0;
    bool operator==(const SStackDepths&) const = default;
};

/** What the skin language's element entries share while one skin is built: the model language
    of the skin, the skin's data, the stacks every element pushes at its begin and pops at its end,
    and the commands that run once the model is built. The elements handler owns one and is its
    public face; the entries (SkinElements.h) work on it directly. [main thread] */
class CSkinBuildState
{
public:
    using Command = Core::TIReturnCommand<bool>;

    CSkinBuildState(Core::IMessageLog* log, CSkinParser& parser, ISkinUI& skinUI, ISkinUI* parentSkinUI);
    ~CSkinBuildState();
    CSkinBuildState(const CSkinBuildState&) = delete;
    CSkinBuildState& operator=(const CSkinBuildState&) = delete;

    void Log(int kind, const std::string& text) const;

    /** Empties every stack and drops the commands still queued; the root context stays. */
    void Reset();
    SStackDepths GetDepths() const;

    void ApplyHandlerState(const CHandlerState& state);
    void GetHandlerState(CHandlerState& state) const;
    /** The build context where the current element stands. */
    CHandlerState Snapshot() const;
    static CHandlerState RootDefaults();

    bool BeginRoot(const SkinAttributes& attributes, bool modelOnly);
    bool EndRoot();

    /** The element preamble: its scaling, "PIXEL_SCALE_FACTOR" and one style level. */
    bool BeginElementStyle(const SkinAttributes& attributes, bool resetFont);
    /** The accumulated scaling of the enclosing cell (the skin's when there is none). */
    double GetEnclosingScale() const;
    /** The font of the element being read: the top of the font stack, else the root context's. */
    const SSkinFont& CurrentFont() const { return (!mFonts.empty() ? mFonts.back() : mRoot.font).font; }

    /** Adds the cell (null: a level without a cell) under the current parent and pushes it. */
    bool AddLayoutCell(Layout::ILayoutCell* cell, const SkinAttributes& attributes);
    void PushWidgetFrame(const SWidgetEntry& widget, const SWidgetEntry& second);
    void PopWidgetFrame();
    void PopElementLevel();
    /** Puts a light widget under the current light host (after the current sibling) and into the
        layout, and pushes its frame. Registers it with the skin data when asked. */
    bool PlaceLightWidget(GUI::CLightWidget& widget, const SkinAttributes& attributes, const SPlacement& placement,
                          bool registerWidget);
    /** Puts a native widget into the layout and pushes its frame. Without registerWidget the
        host owns and opens it; with it, one that has no native view yet is queued to open in the
        current parent and the skin data owns it. */
    bool PlaceNativeWidget(GUI::CWidget& widget, const SkinAttributes& attributes, const SPlacement& placement,
                           bool registerWidget = false);

    /** Puts a light widget that has no light host to go into (the content of a window) into a
        native adapter made on the current parent, which hosts it from then on; the adapter goes
        into the layout, is opened with the current open list and becomes the element's host.
        False when no adapter can be made (no GUI context: an error is logged) or its cell failed. */
    bool PlaceLightWidgetAdapter(GUI::CLightWidget& widget, const SkinAttributes& attributes,
                                   const SPlacement& placement, bool registerWidget);
    /** The native widget's off-screen mode from "offscreen_type", "anti_flicker" and "buffered",
        and its immediate display when the skin refreshes with a high priority. With
        "drag_source_ids" (even empty) the widget and its children as a drawable, the image its
        drags show, owned by the skin model; null otherwise. */
    Graphics::I2DGraphics* SetupNativeWidget(GUI::CWidget& widget, const SkinAttributes& attributes) const;

    /** Where the open commands of what is built now go: the innermost window's list, else the
        context's, else the skin's. */
    ISkinWidgetOpenList& OpenListForWindows() const;
    /** The same; null when no widgets are built. */
    ISkinWidgetOpenList* CurrentOpenList() const;
    /** Queues the creation of a native widget in the current parent (its light host, else its
        native widget, else its window), just above the current sibling. False when nothing was
        queued (no widgets built, or no parent). */
    bool QueueOpenWidgetCommand(GUI::CWidget& widget);
    /** Queues the creation of a window or other native child object in the current parent. */
    bool QueueOpenWindowCommand(GUI::IChildCreate& object);

    /** The widgets one skin builds in all (light and native): past it the parse stops with an
        error naming the template that made the widget, so that a small skin of nested templates
        cannot hold the host for minutes. */
    static constexpr int kDefaultMaxWidgets = 20'000;
    int mMaxWidgets = kDefaultMaxWidgets;
    /** Counts one more widget; false (the parse stopped) when it is one past the budget. */
    bool CountWidget();

    const SWidgetEntry& CurrentWidgetEntry() const;
    /** The value within [lowest, kMaxSkinSide]; a warning naming the attribute when it was not. */
    int ClampLength(int value, int lowest, const char* name) const;

    bool mRootFontReset = false;
    double mElementScale = 1.0;
    int mWidgetsBuilt = 0;
    CSkinParser& mParser;
    Core::IMessageLog* mLog;
    CSkinModelFactory mModelFactory;
    ISkinUI& mSkinUI;
    ISkinUI* mParentSkinUI;
    bool mShowRootCell = true;
    bool mModelOnly = false;
    CHandlerState mRoot;

    std::vector<Layout::ILayoutCell*> mCells;
    std::vector<Layout::CTableLayoutCell*> mTables;
    std::vector<GUI::OpenGL::I3DObject*> mContainers3D;
    GUI::OpenGL::I3DObject* mLastClosed3DSibling = nullptr;
    std::vector<SWidgetEntry> mWidgets;
    std::vector<SWidgetEntry> mSeconds;
    std::vector<SFontEntry> mFonts;
    std::vector<double> mEscapements;
    std::vector<std::uint32_t> mTextColors;
    std::vector<CMenuItemConnect*> mMenuItems;
    /** The context menu being filled, the entries queued for it, and how many "POPUP_MENU"
        elements are open (a refused inner one among them). */
    GUI::IMenu* mContextMenu = nullptr;
    int mContextMenuItems = 0;
    int mOpenPopupMenus = 0;
    std::vector<ISkinWidgetOpenList*> mOpenLists;

private:
    /** A widget cell's margins, spacing and layout type. */
    struct SCellShape
    {
        int hMargin = 0, vMargin = 0, spacing = 0;
        std::int32_t type = 1;
    };
    SCellShape ReadCellShape(const SkinAttributes& attributes) const;
    /** Sizes the widget's cell, reads its group attributes and adds it to the layout (where it
        stays whatever the answer), then publishes its "visible" when required. False when a
        reader, the insertion or the publication failed. */
    bool AddWidgetCell(GUI::Widgets::CWidgetLayoutCellBase* cell, const SkinAttributes& attributes,
                       const SPlacement& placement);
    /** Buffering, blend mode and mouse sensitivity; registered with the skin data when asked. */
    void PrepareLightWidget(GUI::CLightWidget& widget, const SkinAttributes& attributes, const SPlacement& placement,
                            bool registerWidget);

public:
    /** One element per custom widget factory, in insertion order. */
    std::vector<std::unique_ptr<CCustomWidgetParser>> mCustomWidgetParsers;
    std::vector<std::unique_ptr<Command>> mPostOpenCommands;
    std::vector<Layout::ILayoutCell*> mRootCells;
    const Containers::CNamedAttributes mEmptyAttributes;
    /** The attributes of the "svg" element being recorded, from its begin to its end. */
    Containers::CNamedAttributes mSvgAttributes;
};

} // namespace Detail
} // namespace Velmor::AppEngine
