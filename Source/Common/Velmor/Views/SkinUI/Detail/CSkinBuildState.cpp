/*
 * Carries the nesting state of a skin parse and turns elements into layout cells, widgets and
 * queued opening commands. Stacks hold what an inner element inherits, and mRoot answers when a
 * stack is empty, which lets a collection item be built inside an existing skin. An element pushes
 * its style, then its cell and widget frame, and PopWidgetFrame and PopElementLevel undo those
 * pushes, so begins and ends must balance. Native widgets are not created during the parse: their
 * commands wait in an open list. EndRoot links the model, runs the post-open commands and then
 * enables the layout.
 */
#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"

#include "Velmor/Views/CustomWidgets/CCustomWidgetParser.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/CRecursiveWidgetGraphics.h"
#include "Velmor/Views/SkinUI/CSkinUICollectionItemFactory.h"
#include "Velmor/Views/SkinUI/Detail/SkinCellAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinWidgetEvents.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Views/SkinUI/ISkinWidgetOpenList.h"
#include "Velmor/Views/SkinUI/TOpenWidgetCommand.h"
#include "Velmor/Views/SkinUI/TOpenWindowCommand.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/IWindow.h"
#include "Velmor/Views/Widgets/CLightWidgetLayoutCell.h"
#include "Velmor/Views/Widgets/CWidgetLayoutCell.h"
#include "Velmor/Layout/CGroupLayoutCell.h"
#include "Velmor/Layout/CLayoutOptions.h"
#include "Velmor/Layout/CTableLayoutCell.h"
#include "Velmor/Layout/IGroupLayoutCell.h"

namespace Velmor::AppEngine::Detail
{

namespace
{

void ApplyPlacement(Layout::IGroupLayoutCell& cell, const SPlacement& placement)
{
    cell.SetFitWidth(placement.fitWidth);
    cell.SetFitHeight(placement.fitHeight);
    // A widget that fits its content both ways keeps no declared size.
    if (placement.applySize && !(placement.fitWidth && placement.fitHeight))
        cell.SetExplicitSize(placement.size);
}

// pop_back on an empty container is undefined behaviour, so an end without its push leaves the
// stack alone.
template <class Stack>
void PopIfAny(Stack& stack)
{
    if (!stack.empty())
        stack.pop_back();
}

} // namespace

CSkinBuildState::CSkinBuildState(Core::IMessageLog* log, CSkinParser& parser, ISkinUI& skinUI, ISkinUI* parentSkinUI)
    : mParser(parser),
      mLog(log),
      mModelFactory(log, &parser, &skinUI.GetSkinModel(), nullptr),
      mSkinUI(skinUI),
      mParentSkinUI(parentSkinUI),
      mRoot(RootDefaults())
{
    // A collection item's objects live in, and are found in, the enclosing skin's model.
    if (parentSkinUI != nullptr)
        mModelFactory.SetParentModel(&parentSkinUI->GetSkinModel());
    mModelFactory.SetGuiCapture(skinUI.GetCapture());
    // A collection's items are copies of its content built in place, from where the element ends.
    mModelFactory.SetCollectionItemFactoryMaker([this](IParsedTemplate* content) -> ISkinCollectionItemFactory* {
        // The snapshot is taken when the maker is called, so it holds the insertion point reached
        // by then. A collection nested in an item targets the enclosing skin, not the item's own.
        ISkinUI& target = mParentSkinUI != nullptr ? *mParentSkinUI : mSkinUI;
        return new CSkinUICollectionItemFactory(target, content, mParser, Snapshot(), mModelFactory.GetItemBudget());
    });
}

CSkinBuildState::~CSkinBuildState()
{
    Reset();
}

void CSkinBuildState::Log(int kind, const std::string& text) const
{
    if (mLog != nullptr)
        mLog->Log(kind, text.c_str(), 0);
}

void CSkinBuildState::Reset()
{
    // A parse that stopped inside an element leaves its entries behind, the 3D containers and open
    // lists included; they point into what the failed load built, which the host releases.
    mCells.clear();
    mTables.clear();
    mContainers3D.clear();
    mLastClosed3DSibling = nullptr;
    mWidgets.clear();
    mSeconds.clear();
    mFonts.clear();
    mEscapements.clear();
    mTextColors.clear();
    mMenuItems.clear();
    mContextMenu = nullptr;
    mContextMenuItems = 0;
    mOpenPopupMenus = 0;
    mOpenLists.clear();
    mPostOpenCommands.clear();
    mRootCells.clear();
    mSvgAttributes.Clear();
    mModelFactory.Clean();
    mModelFactory.SetStateToRestore(nullptr);
}

SStackDepths CSkinBuildState::GetDepths() const
{
    return {mCells.size(), mTables.size(),      mContainers3D.size(), mWidgets.size(),   mSeconds.size(),
            mFonts.size(), mEscapements.size(), mTextColors.size(),   mMenuItems.size(), mOpenLists.size()};
}

CHandlerState CSkinBuildState::RootDefaults()
{
    return CHandlerState{};
}

// Moves the group and table back to where the collection element ended, so that new items land
// there instead of after whatever was added since. GetHandlerState afterwards reports the advanced
// points, from which the next item can start.
void CSkinBuildState::ApplyHandlerState(const CHandlerState& state)
{
    mRoot = state;
    if (auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(state.rootCell); group != nullptr)
        group->SetInsertionPoint(state.rootCellInsertionPoint);
    if (state.table != nullptr)
        state.table->SetCurrentRow(state.tableInsertionRow);
    // Stands for the outermost level: the outermost elements' ends record after what the next
    // sibling goes.
    mSeconds.push_back(state.secondEntry);
    mLastClosed3DSibling = state.lastClosed3DSibling;
}

void CSkinBuildState::GetHandlerState(CHandlerState& state) const
{
    // The copy brings over what a parse leaves unchanged; the sibling, insertion point and row
    // that the built elements advanced are then read live.
    state = mRoot;
    if (!mSeconds.empty())
        state.secondEntry = mSeconds.back();
    state.lastClosed3DSibling = mLastClosed3DSibling;
    if (auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(mRoot.rootCell); group != nullptr)
        state.rootCellInsertionPoint = group->GetInsertionPoint();
    if (mRoot.table != nullptr)
        state.tableInsertionRow = mRoot.table->GetCurrentRow();
}

// Describes the current nesting level as if it were a root: a stack's top wins, and mRoot fills in
// where the stack is empty. Handed to the item factory, it lets another build continue from this
// spot after the parse has unwound its stacks.
CHandlerState CSkinBuildState::Snapshot() const
{
    CHandlerState state = RootDefaults();
    state.rootCell = !mCells.empty() ? mCells.back() : mRoot.rootCell;
    state.table = !mTables.empty() ? mTables.back() : mRoot.table;
    const SWidgetEntry& widget = CurrentWidgetEntry();
    state.widgetEntry = {widget.window, widget.nativeWidget, widget.lightHost, false};
    state.secondEntry = !mSeconds.empty() ? mSeconds.back() : mRoot.secondEntry;
    state.container3D = !mContainers3D.empty() ? mContainers3D.back() : mRoot.container3D;
    state.lastClosed3DSibling = mLastClosed3DSibling;
    // The innermost open list wins, then the one inherited with the state, then the skin's own. A
    // model-only parse opens nothing and hands on null.
    if (!mModelOnly)
        state.openList = !mOpenLists.empty()         ? mOpenLists.back()
                         : mRoot.openList != nullptr ? mRoot.openList
                                                     : &mSkinUI.GetWidgetOpenList();
    else
        state.openList = nullptr;
    state.textColor = !mTextColors.empty() ? mTextColors.back() : mRoot.textColor;
    state.font = !mFonts.empty() ? mFonts.back() : mRoot.font;
    state.lightWidgetsAllowed = mRoot.lightWidgetsAllowed;
    if (auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(state.rootCell); group != nullptr)
        state.rootCellInsertionPoint = group->GetInsertionPoint();
    if (state.table != nullptr)
        state.tableInsertionRow = state.table->GetCurrentRow();
    return state;
}

// The reference points into mWidgets and is invalidated by a push or pop, so a caller that changes
// the stack works on a copy.
const SWidgetEntry& CSkinBuildState::CurrentWidgetEntry() const
{
    return !mWidgets.empty() ? mWidgets.back() : mRoot.widgetEntry;
}

int CSkinBuildState::ClampLength(int value, int lowest, const char* name) const
{
    return ClampSkinLength(value, lowest, name, mLog);
}

bool CSkinBuildState::BeginRoot(const SkinAttributes& attributes, bool modelOnly)
{
    mModelOnly = modelOnly;
    mWidgetsBuilt = 0;
    // A failed root model does not return early: the open list is still pushed, so that EndRoot's
    // pop finds its match.
    const bool ok = mModelFactory.BeginRootModel(attributes);
    // Nothing opens while the skin is built.
    ISkinWidgetOpenList& openList = mSkinUI.GetWidgetOpenList();
    openList.SetEnabled(false);
    if (!modelOnly)
        mOpenLists.push_back(&openList);
    if (mParentSkinUI != nullptr)
        mSkinUI.SetRefreshPriority(mParentSkinUI->GetRefreshPriority());
    return ok;
}

bool CSkinBuildState::EndRoot()
{
    // Links run here, once every object the document declares exists.
    bool ok = mModelFactory.BuildRootModel();
    if (!mModelOnly)
    {
        if (mRoot.rootCell != nullptr)
            mRoot.rootCell->UpdateVisibility();
        for (Layout::ILayoutCell* cell : mRootCells)
            cell->UpdateVisibility();
    }
    Log(2, "Executing Post Open Commands");
    // Execute stands before ok, so a failure does not keep the remaining commands from running.
    for (const auto& command : mPostOpenCommands)
        ok = command->Execute() && ok;
    mPostOpenCommands.clear();
    // The layout is switched on after links, visibility and post-open commands are done. The
    // inherited root cell follows mShowRootCell, while the cells this parse made at the top are
    // enabled outright.
    if (!mModelOnly)
    {
        if (mRoot.rootCell != nullptr)
            mRoot.rootCell->SetLayoutEnabled(mShowRootCell, true);
        for (Layout::ILayoutCell* cell : mRootCells)
            cell->SetLayoutEnabled(true, true);
        mRootCells.clear();
        PopIfAny(mOpenLists);
    }
    Log(2, "Building widgets...");
    if (!mModelOnly)
        mSkinUI.SetParentWidgetOpenList(mRoot.openList);
    return ok;
}

// One source answers, with no multiplying along the stack: the innermost cell, else the root cell,
// else the skin's factor. A null cell on top, pushed for an element that got no cell, leads
// straight to the root cell, not to the next cell down.
double CSkinBuildState::GetEnclosingScale() const
{
    if (!mCells.empty() && mCells.back() != nullptr)
        return mCells.back()->GetTotalScaling();
    if (mRoot.rootCell != nullptr)
        return mRoot.rootCell->GetTotalScaling();
    return mSkinUI.GetScaleFactor();
}

// Pushes one entry each on the font, escapement and colour stacks, whether or not the element
// declares anything, because PopElementLevel pops one from each.
bool CSkinBuildState::BeginElementStyle(const SkinAttributes& attributes, bool resetFont)
{
    mElementScale = ReadElementScaling(attributes, mLog, &mParser);
    const double enclosing = GetEnclosingScale();
    Core::CCharString text;
    // The product is what the parser sees: an element scaling of 2 inside an enclosing 1.5
    // publishes 3.
    Core::DoubleToString(mElementScale * enclosing, text, true, false);
    mParser.SetVariable("PIXEL_SCALE_FACTOR", text.GetString());

    SFontEntry font = !mFonts.empty() ? mFonts.back() : mRoot.font;
    auto boundedSize = [this](double size) {
        if (size <= kMaxSkinFontSize)
            return RoundSkinPixels(size);
        Log(1, "\"font_size\": " + std::to_string(RoundSkinPixels(size)) + " is out of range, " +
                   std::to_string(kMaxSkinFontSize) + " is used");
        return kMaxSkinFontSize;
    };
    if (resetFont)
    {
        font.font = SystemSkinFont();
        font.font.size = boundedSize(mElementScale * font.font.size * enclosing);
    }
    if (mElementScale != 1.0)
        font.font.size = boundedSize(font.font.size * mElementScale);
    ReadFontAttributes(font.font, font.sizeMode, attributes, {mElementScale, enclosing},
                       mParser.GetCurrentElementName(), mLog);
    mFonts.push_back(font);
    const double inheritedEscapement = !mEscapements.empty() ? mEscapements.back() : mRoot.fontEscapement;
    mEscapements.push_back(Containers::GetDoubleAttribute(attributes, "font_escapement", inheritedEscapement));
    const std::uint32_t inheritedColor = !mTextColors.empty() ? mTextColors.back() : mRoot.textColor;
    // Colours are packed as 0xRRGGBB, the casts cutting off the higher bits: 0xFF8000 unpacks to
    // red 255, green 128 and blue 0. These are the default, so without a text_color the same value
    // is packed again below.
    Containers::CAttributeColor color{std::uint8_t(inheritedColor >> 16), std::uint8_t(inheritedColor >> 8),
                                      std::uint8_t(inheritedColor)};
    color = Containers::GetColorAttribute(attributes, "text_color", color);
    mTextColors.push_back((std::uint32_t(color.red) << 16) | (std::uint32_t(color.green) << 8) | color.blue);
    return true;
}

bool CSkinBuildState::AddLayoutCell(Layout::ILayoutCell* cell, const SkinAttributes& attributes)
{
    bool ok = true;
    Layout::ILayoutCell* parent = nullptr;
    if (!mCells.empty())
        parent = mCells.back();
    else
        parent = mRoot.rootCell;
    if (cell != nullptr)
    {
        // A cell counts as root level both when it has no parent and when its parent is the cell
        // inherited with the handler state; in the second case the enclosing group lays it out,
        // but this skin keeps it.
        const bool rootLevel = parent == nullptr || parent == mRoot.rootCell;
        if (rootLevel)
        {
            if (parent == nullptr)
            {
                // No parent cell passes the skin's scale down here, so it is multiplied in: a skin
                // factor of 1.5 and a cell scaling of 2 give 3.
                cell->SetScaling(mSkinUI.GetScaleFactor() * cell->GetScaling());
                mRootCells.push_back(cell);
            }
        }
        auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(parent);
        // A root-level cell belongs to the skin's data; any other to its parent group.
        // The options are read onto the copy the group keeps, which the published ones wrap.
        Layout::ILayoutOptions* options =
            group != nullptr ? group->AddCell(cell, Layout::CLayoutOptions(), rootLevel ? 0 : 1) : nullptr;
        if (options != nullptr)
            ok = ReadLayoutOptionsAttributes(*options, attributes, &mModelFactory);
        else if (group != nullptr && !rootLevel)
        {
            // A table before its first row takes no cell: the skin data keeps it so that it goes
            // with the skin, out of the layout.
            Log(1, std::string(mParser.GetCurrentElementName()) + ": no TABLE_ROW to place it in; it is not laid out");
            mSkinUI.AddRootCell(cell);
        }
        if (rootLevel)
            mSkinUI.AddRootCell(cell);
    }
    // Pushed even when null, because PopElementLevel pops one cell per element.
    mCells.push_back(cell);
    return ok;
}

// The two stacks answer different questions: mWidgets tells what an element's children are placed
// in, mSeconds what was last inserted at that level. An empty second entry means no child has been
// inserted yet, and PopWidgetFrame fills it in as children close.
void CSkinBuildState::PushWidgetFrame(const SWidgetEntry& widget, const SWidgetEntry& second)
{
    mWidgets.push_back(widget);
    mSeconds.push_back(second);
}

void CSkinBuildState::PopWidgetFrame()
{
    if (mWidgets.empty())
        return;
    const SWidgetEntry closed = mWidgets.back();
    mWidgets.pop_back();
    if (mSeconds.empty())
        return;
    const SWidgetEntry last = mSeconds.back();
    mSeconds.pop_back();
    // The outermost element of a plain skin has no level around it to record in; one started from
    // a handler state has the entry pushed by ApplyHandlerState.
    if (mSeconds.empty())
        return;
    SWidgetEntry& enclosing = mSeconds.back();
    const SWidgetEntry& parent = CurrentWidgetEntry();
    // The enclosing level inserts its next sibling after what the closed element was, or after
    // what it last inserted when it shared the enclosing level's host.
    if (closed.nativeWidget != nullptr)
    {
        // Example: native widget A closes in window W. The closed entry is {W, A} and the parent's
        // {W, none}, so A becomes the enclosing level's native sibling, while W, being shared,
        // leaves the window sibling as it was. Had the closed element been a light widget drawn in
        // the parent's own native widget, the last native child inside it would be taken instead.
        if (closed.nativeWidget == parent.nativeWidget)
        {
            if (last.nativeWidget != nullptr)
                enclosing.nativeWidget = last.nativeWidget;
        }
        else
            enclosing.nativeWidget = closed.nativeWidget;
        // The light sibling is recorded when the closed level has a native widget, and not when
        // the element merely passed on the parent's light host.
        if (closed.lightHost != nullptr && closed.lightHost != parent.lightHost)
            enclosing.lightHost = closed.lightHost;
    }
    if (closed.window != nullptr)
    {
        if (closed.window == parent.window)
        {
            if (last.window != nullptr)
                enclosing.window = last.window;
        }
        else
            enclosing.window = closed.window;
    }
}

void CSkinBuildState::PopElementLevel()
{
    PopIfAny(mFonts);
    PopIfAny(mEscapements);
    PopIfAny(mTextColors);
    PopIfAny(mCells);
}

void CSkinBuildState::PrepareLightWidget(GUI::CLightWidget& widget, const SkinAttributes& attributes,
                                         const SPlacement& placement, bool registerWidget)
{
    // "buffered" decides whenever it is present: buffered false with anti_flicker true does not
    // turn buffering on.
    const char* buffered = attributes.GetValue("buffered") != nullptr ? "buffered" : "anti_flicker";
    if (Containers::IsAttributeTrue(attributes, buffered))
        widget.SetBuffered(true);
    if (const char* blend = attributes.GetValue("blend_mode"); blend != nullptr)
        widget.SetBlendMode(GetBlendOperator(blend));
    // Three outcomes: true, false, or neither, as when the attribute is absent, which keeps the
    // placement's default.
    bool sensitive = placement.mouseSensitiveByDefault;
    if (Containers::IsAttributeTrue(attributes, "mouse_sensitive"))
        sensitive = true;
    else if (Containers::IsAttributeFalse(attributes, "mouse_sensitive"))
        sensitive = false;
    widget.SetMouseSensitive(sensitive);
    if (registerWidget)
        mSkinUI.AddLightWidget(&widget);
}

bool CSkinBuildState::CountWidget()
{
    // Incremented before the test, so with a limit of 100 the 100th widget passes and the 101st
    // stops the parse.
    if (++mWidgetsBuilt <= mMaxWidgets)
        return true;
    const std::vector<std::string>& templates = mParser.GetInstanceNames();
    std::string where = " outside every template";
    if (!templates.empty())
    {
        where = " in the template '" + templates.back() + "'";
        if (templates.size() > 1)
            where += " (used by '" + templates.front() + "')";
    }
    mParser.StopParse("The skin builds more than " + std::to_string(mMaxWidgets) + " widgets: the one past them is" +
                      where + "; the parse stops");
    return false;
}

bool CSkinBuildState::PlaceLightWidget(GUI::CLightWidget& widget, const SkinAttributes& attributes,
                                       const SPlacement& placement, bool registerWidget)
{
    // Placed all the same, so that it has its owner; the parse stops after this element.
    const bool counted = CountWidget();
    const SWidgetEntry current = CurrentWidgetEntry();
    // Directly inside a window there is nothing to draw a light widget in: it gets a native host.
    if (current.lightHost == nullptr && current.nativeWidget == nullptr && current.window != nullptr && !mModelOnly)
        return PlaceLightWidgetAdapter(widget, attributes, placement, registerWidget) && counted;
    GUI::CLightWidget* after = !mSeconds.empty() ? mSeconds.back().lightHost : nullptr;
    if (current.lightHost != nullptr && current.lightHost != &widget)
        current.lightHost->AddChild(widget, false, after);
    PrepareLightWidget(widget, attributes, placement, registerWidget);
    const bool events = SetupWidgetEvents(*this, widget, attributes);
    const SCellShape shape = ReadCellShape(attributes);
    const bool ok = AddWidgetCell(
        new GUI::Widgets::CLightWidgetLayoutCell(widget, shape.hMargin, shape.vMargin, shape.spacing, shape.type),
        attributes, placement);
    // Pushed whatever the earlier steps answered, so that the element's end finds its frame.
    // Children keep the inherited native widget and get this widget as light host.
    PushWidgetFrame({current.window, current.nativeWidget, &widget, false}, {});
    return ok && events && counted;
}

bool CSkinBuildState::PlaceLightWidgetAdapter(GUI::CLightWidget& widget, const SkinAttributes& attributes,
                                                const SPlacement& placement, bool registerWidget)
{
    const SWidgetEntry current = CurrentWidgetEntry();
    PrepareLightWidget(widget, attributes, placement, registerWidget);
    const GUI::CGUIContext* context = mSkinUI.GetGUIContext();
    if (context == nullptr)
    {
        Log(0, std::string(mParser.GetCurrentElementName()) + ": no native widget can be made here");
        // The frame and level the end pops, with nothing in them.
        AddLayoutCell(nullptr, attributes);
        PushWidgetFrame({current.window, nullptr, &widget, false}, {});
        return false;
    }
    auto* adapter = new GUI::CLightWidgetAdapter(*context, &widget, false);
    mSkinUI.AddWidget(adapter);
    const bool events = SetupWidgetEvents(*this, *adapter, attributes, SetupNativeWidget(*adapter, attributes));
    const SCellShape shape = ReadCellShape(attributes);
    const bool ok = AddWidgetCell(
        new GUI::Widgets::CWidgetLayoutCell(*adapter, shape.hMargin, shape.vMargin, shape.spacing, shape.type),
        attributes, placement);
    // Must come before PushWidgetFrame: the command takes its parent and preceding sibling from
    // the tops of the stacks, and after the push the adapter would be its own parent.
    QueueOpenWidgetCommand(*adapter);
    // The last window at this level is carried into the new frame, and PopWidgetFrame hands it
    // back, or a later one, when the element ends. The native and light siblings start empty, as
    // nothing has been placed inside the adapter's level yet.
    const SWidgetEntry second = !mSeconds.empty() ? mSeconds.back() : mRoot.secondEntry;
    PushWidgetFrame({current.window, adapter, &widget, Containers::IsAttributeTrue(attributes, "opengl")},
                    {second.window, nullptr, nullptr, second.openGL});
    return ok && events;
}

CSkinBuildState::SCellShape CSkinBuildState::ReadCellShape(const SkinAttributes& attributes) const
{
    auto read = [&](const char* name, int defaultValue) {
        return ClampLength(Containers::GetIntAttribute(attributes, name, defaultValue), -kMaxSkinSide, name);
    };
    // margin is read first as the default of the two directions: margin 8 with h_margin 2 gives 2
    // horizontally and 8 vertically. Negative values are allowed as far as -kMaxSkinSide.
    const int margin = read("margin", 0);
    return {read("h_margin", margin), read("v_margin", margin), read("spacing", 0),
            static_cast<std::int32_t>(ReadLayoutType(attributes))};
}

bool CSkinBuildState::AddWidgetCell(GUI::Widgets::CWidgetLayoutCellBase* cell, const SkinAttributes& attributes,
                                    const SPlacement& placement)
{
    ApplyPlacement(*cell, placement);
    if (Containers::IsAttributeTrue(attributes, "enable_resize"))
        cell->SetEnableResize(true);
    // The cell takes the element's "scaling" (and display, limits and offsets) like a group does,
    // so that a widget scaled by its element ends the layout at its size in pixels.
    const bool read = ReadGroupLayoutAttributes(*cell, attributes, mLog, &mModelFactory);
    // In the layout whatever the group attributes answered.
    const bool added = AddLayoutCell(cell, attributes);
    // A failure leaves the cell in place but publishes no "visible" object for it.
    if (!read || !added)
        return false;
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
        return true;
    const std::string full = std::string(id) + ".visible";
    ISkinModelExposure& required = mModelFactory.GetRequiredObjectIds();
    // The object is made on demand: id "meter" yields "meter.visible" if the skin asks for that
    // name, and not being asked is no failure.
    if (!required.IsObjectIdIncluded(full.c_str()))
        return true;
    using CVisible = DataModel::TCaptureValueWrapper<GUI::Widgets::CWidgetLayoutCellBase, DataModel::Objects::IConstParamInfo,
                                                     DataModel::Objects::CParamInfo, bool, bool>;
    auto* visible = new CVisible(cell, &GUI::Widgets::CWidgetLayoutCellBase::IsWidgetShown,
                                 &GUI::Widgets::CWidgetLayoutCellBase::SetWidgetShown);
    DataModel::Objects::CParamInfo& info = visible->GetInfoForChange();
    info.SetName(full.c_str());
    info.SetType(DataModel::Objects::EParamType::Boolean);
    info.SetMinValue(0);
    info.SetMaxValue(1);
    // Read after the group attributes were applied, so the default matches the state they left the
    // cell in.
    info.SetDefaultValue(cell->IsWidgetShown());
    info.SetValueToText(new DataModel::Objects::CEnumToText("Hide;Show", 0), true);
    const bool infoRead = mModelFactory.ReadSubObjectInfoAttributes(info, attributes, "visible");
    return mSkinUI.GetSkinModel().AddParam(full.c_str(), visible, &required, true) && infoRead;
}

Graphics::I2DGraphics* CSkinBuildState::SetupNativeWidget(GUI::CWidget& widget, const SkinAttributes& attributes) const
{
    widget.SetOffscreenMode(ReadOffscreenMode(attributes));
    // "high" refresh priority: each redraw request also displays the view at once.
    if (mSkinUI.GetRefreshPriority() >= 2)
        widget.SetDeferredUpdate(true);
    if (attributes.GetValue("drag_source_ids") == nullptr)
        return nullptr;
    auto* image = new CRecursiveWidgetGraphics(widget);
    // The graphics object is handed to the model inside the adapter, so the returned pointer is
    // borrowed and the caller must not delete it.
    mSkinUI.GetSkinModel().AdoptObject(new CoreUtilities::TDestroyAdapter<CRecursiveWidgetGraphics>(image));
    return image;
}

// Same order as in Snapshot, but with no look at mModelOnly; CurrentOpenList adds that test, and
// the queue methods go through it so that a model-only parse queues nothing.
ISkinWidgetOpenList& CSkinBuildState::OpenListForWindows() const
{
    if (!mOpenLists.empty())
        return *mOpenLists.back();
    return mRoot.openList != nullptr ? *mRoot.openList : mSkinUI.GetWidgetOpenList();
}

ISkinWidgetOpenList* CSkinBuildState::CurrentOpenList() const
{
    return mModelOnly ? nullptr : &OpenListForWindows();
}

namespace
{

/** Calls the creation form of the current parent's kind; null when there is no parent. */
template <template <class> class Command, class Object, class... Extra>
std::shared_ptr<Core::TIReturnCommand<bool>> MakeOpenCommand(const SWidgetEntry& parent, Object* object,
                                                              Extra... extra)
{
    // The order matters, since an entry can hold several parents: inside a light widget hosted by
    // a native one in a window, the three pointers are set and the light host is the closest.
    if (parent.lightHost != nullptr)
        return std::make_shared<Command<GUI::ILightWidget>>(object, parent.lightHost, extra...);
    if (parent.nativeWidget != nullptr)
        return std::make_shared<Command<GUI::IWidget>>(object, parent.nativeWidget, extra...);
    if (parent.window != nullptr)
        return std::make_shared<Command<GUI::IWindow>>(object, parent.window, extra...);
    return nullptr;
}

} // namespace

bool CSkinBuildState::QueueOpenWidgetCommand(GUI::CWidget& widget)
{
    ISkinWidgetOpenList* list = CurrentOpenList();
    if (list == nullptr)
        return false;
    // Read now, because by the time the list runs the stacks will have moved on. The new widget
    // goes after this sibling.
    const SWidgetEntry& second = !mSeconds.empty() ? mSeconds.back() : mRoot.secondEntry;
    GUI::IWidget* sibling = second.nativeWidget;
    auto command = MakeOpenCommand<TOpenWidgetCommand>(CurrentWidgetEntry(), static_cast<GUI::ICreatableWidget*>(&widget),
                                                       sibling);
    if (command == nullptr)
        return false;
    // The lambda shares ownership of the command, which lives at least as long as the entry; the
    // widgets passed to it as raw pointers are not kept alive by the lambda.
    list->AddCommand([command] { return command->Execute(); });
    return true;
}

bool CSkinBuildState::QueueOpenWindowCommand(GUI::IChildCreate& object)
{
    ISkinWidgetOpenList* list = CurrentOpenList();
    if (list == nullptr)
        return false;
    auto command = MakeOpenCommand<TOpenWindowCommand>(CurrentWidgetEntry(), &object);
    if (command == nullptr)
        return false;
    list->AddCommand([command] { return command->Execute(); });
    return true;
}

bool CSkinBuildState::PlaceNativeWidget(GUI::CWidget& widget, const SkinAttributes& attributes,
                                        const SPlacement& placement, bool registerWidget)
{
    const bool counted = CountWidget();
    const SWidgetEntry current = CurrentWidgetEntry();
    const SCellShape shape = ReadCellShape(attributes);
    const bool ok = AddWidgetCell(
        new GUI::Widgets::CWidgetLayoutCell(widget, shape.hMargin, shape.vMargin, shape.spacing, shape.type),
        attributes, placement);
    // An already created widget, or one the caller does not want registered, is neither queued nor
    // handed to the skin.
    if (registerWidget && !widget.IsCreated())
    {
        // Before PushWidgetFrame, as in the adapter path, so the stacks still show the parent and
        // the preceding sibling.
        QueueOpenWidgetCommand(widget);
        mSkinUI.AddWidget(&widget);
    }
    // The light host is left empty so that light children are not attached to one outside this
    // native widget.
    PushWidgetFrame({current.window, &widget, nullptr, false}, {});
    return ok && counted;
}

} // namespace Velmor::AppEngine::Detail
