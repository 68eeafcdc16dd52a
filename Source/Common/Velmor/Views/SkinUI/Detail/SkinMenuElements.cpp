// Buttons that run a model action, and context menus whose items run actions. A menu is filled
// at the model's link stage, in document order, so that an item may name an action declared
// further down the skin and a parent item has made its submenu before its children join it.

#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/AppEngine/Connect/TConnectByRefCommand.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/CCapture.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageActionButton.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/ISystemObject.h"
#include "Velmor/GUI/IWindow.h"
#include "Velmor/Views/Widgets/CDirectoryMenuBuilder.h"

#include <memory>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

std::string MenuAttributeText(const char* text)
{
    return text != nullptr ? text : "";
}

/** True only for "true" or "1". */
bool IsMenuFlagSet(const SkinAttributes& attributes, const char* name)
{
    return Containers::IsAttributeEqual(attributes, name, "true") ||
           Containers::IsAttributeEqual(attributes, name, "1");
}

/** The model-side owner of a context menu: pops it up over the widget it was declared in, the
    whole choice inside one capture of its own. */
class CPopupMenuWidget final : public GUI::IChildCreate, public Core::IDisconnect
{
public:
    explicit CPopupMenuWidget(const SWidgetEntry& host)
        : mLight(host.lightHost),
          mNative(host.lightHost == nullptr ? host.nativeWidget : nullptr),
          mWindow(host.lightHost == nullptr && host.nativeWidget == nullptr ? host.window : nullptr)
    {
    }

    bool Create(GUI::ILightWidget& parent) override
    {
        SetHost(dynamic_cast<GUI::CLightWidget*>(&parent), nullptr, nullptr);
        return true;
    }
    bool Create(GUI::IWidget& parent) override
    {
        SetHost(nullptr, dynamic_cast<GUI::CWidget*>(&parent), nullptr);
        return true;
    }
    bool Create(GUI::IWindow& parent) override
    {
        SetHost(nullptr, nullptr, &parent);
        return true;
    }
    void Disconnect() override
    {
        mMenu.DisconnectItems(true);
        // The hosts go with the skin's widgets.
        SetHost(nullptr, nullptr, nullptr);
    }

    GUI::CPopupMenu& GetMenu() { return mMenu; }
    /** Captures while the menu is up: a choice is one edit gesture of the skin. */
    const Core::CCapture& GetCapture() const { return mCapture; }

    void Popup()
    {
        GUI::BackendWindow owner = 0;
        Core::C2DPoint at;
        if (mMenu.IsBeingTracked() || !FindPlace(owner, at))
            return;
        mCapture.BeginCapture();
        // The element deleted first deletes the menu, which then calls nothing.
        mMenu.Popup(owner, at.x, at.y, [this](std::int32_t) { mCapture.EndCapture(); });
    }

private:
    void SetHost(GUI::CLightWidget* light, GUI::CWidget* native, GUI::IWindow* window)
    {
        mLight = light;
        mNative = native;
        mWindow = window;
    }

    /** The host's backend window, and the point in it below the widget under the mouse (the
        toolkit tells no pointer position outside its events; the widget under it is the one
        clicked). */
    bool FindPlace(GUI::BackendWindow& owner, Core::C2DPoint& at) const
    {
        GUI::CWidget* native = mNative;
        GUI::CLightWidget* below = mLight;
        if (mLight != nullptr)
        {
            native = dynamic_cast<GUI::CLightWidgetAdapter*>(mLight->GetHost());
            if (native == nullptr)
                return false;
            if (GUI::CLightWidget* hovered = static_cast<GUI::CLightWidgetAdapter*>(native)->GetHovered())
                below = hovered;
        }
        else if (native == nullptr && mWindow != nullptr)
            native = dynamic_cast<GUI::CWidget*>(mWindow->GetContent());
        if (native == nullptr)
            return false;
        // A host with a window of its own is that window's root; any other lies in a widget window.
        at = Core::C2DPoint(0, 0);
        auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(native);
        if (adapter != nullptr && adapter->GetWindow() != 0)
            owner = adapter->GetWindow();
        else if (const GUI::CWidgetWindow* window = native->GetWidgetWindow(); window != nullptr)
        {
            owner = window->GetWindow();
            at = native->ToRoot(at);
        }
        if (owner == 0)
            return false;
        if (below != nullptr)
        {
            const Core::C2DPoint inHost = below->GetAbsolutePosition();
            at = Core::C2DPoint(at.x + inHost.x, at.y + inHost.y + below->GetSize().height);
        }
        return true;
    }

    GUI::CPopupMenu mMenu;
    Core::CCapture mCapture;
    GUI::CLightWidget* mLight;
    GUI::CWidget* mNative;
    GUI::IWindow* mWindow;
};

/** Keeps an item's check mark equal to a parameter: any value but 0 checks it. */
class CMenuItemCheckListener final : public Core::ICommand, public Core::IDisconnect
{
public:
    CMenuItemCheckListener(DataModel::IConstCaptureParam& param, GUI::IMenu& menu, int index)
        : mParam(&param), mMenu(&menu), mIndex(index)
    {
        if (Core::IEventProvider* changed = mParam->GetValueChangedEventProvider())
            changed->AddListener(this);
    }
    ~CMenuItemCheckListener() override { Detach(); }
    CMenuItemCheckListener(const CMenuItemCheckListener&) = delete;
    CMenuItemCheckListener& operator=(const CMenuItemCheckListener&) = delete;

    void Execute() override
    {
        if (mParam != nullptr && mMenu != nullptr)
            mMenu->CheckItem(mIndex, mParam->GetValue() != 0);
    }
    void Disconnect() override
    {
        Detach();
        mParam = nullptr;
        mMenu = nullptr;
    }

private:
    void Detach()
    {
        if (mParam != nullptr)
            if (Core::IEventProvider* changed = mParam->GetValueChangedEventProvider())
                changed->PurgeListener(this);
    }

    DataModel::IConstCaptureParam* mParam;
    GUI::IMenu* mMenu;
    int mIndex;
};

/** A menu of the files of some folders, with the builder that fills it; inside a context menu it
    also owns that submenu, which outlives the builder. The skin model owns it. */
class CFolderMenu final : public Core::IDisconnect
{
public:
    explicit CFolderMenu(GUI::IMenu& menu) : mBuilder(menu) {}
    explicit CFolderMenu(std::unique_ptr<GUI::CMenu> submenu) : mSubMenu(std::move(submenu)), mBuilder(*mSubMenu) {}

    void Disconnect() override { mBuilder.Disconnect(); }
    void Rebuild() { mBuilder.BuildMenu(); }
    GUI::Widgets::CDirectoryMenuBuilder& GetBuilder() { return mBuilder; }

private:
    std::unique_ptr<GUI::CMenu> mSubMenu;
    GUI::Widgets::CDirectoryMenuBuilder mBuilder;
};

/** Publishes "<id>.Popup" and, when asked, "<id>.item_selected" of a context menu when the skin
    refers to them. */
bool PublishPopupMenu(CSkinBuildState& state, CPopupMenuWidget& popup, const SkinAttributes& attributes,
                      bool itemSelected)
{
    const std::string id = MenuAttributeText(attributes.GetValue("id"));
    if (id.empty())
        return true;
    CSkinModelFactory& models = state.mModelFactory;
    ISkinModelExposure& required = models.GetRequiredObjectIds();
    bool ok = true;
    if (const std::string popupId = id + ".Popup"; required.IsObjectIdIncluded(popupId.c_str()))
    {
        auto* action = new DataModel::Objects::CAction(
            new Core::TCommand<CPopupMenuWidget>(&popup, &CPopupMenuWidget::Popup), true);
        action->GetInfo().SetName(MenuAttributeText(attributes.GetValue("name")).c_str());
        ok = models.GetModel().AddDisconnectableAction(popupId.c_str(), action, &required, true) && ok;
    }
    if (const std::string selectedId = id + ".item_selected";
        itemSelected && required.IsObjectIdIncluded(selectedId.c_str()))
        ok = models.GetModel().AddEventProvider(selectedId.c_str(), &popup.GetMenu().GetItemSelectedEvent(), &required,
                                                false) &&
             ok;
    return ok;
}

template <class TButton>
bool BeginActionButton(TButton& button, const SkinAttributes& attributes, CSkinBuildState& state, bool styled,
                       const SPlacement& placement)
{
    // "action" wins over "action_id"; either is looked up at the link stage.
    ConnectAction(state, "action_id", button.GetActionControl(), attributes, "");
    ConnectAction(state, "right_click_action_id", button.GetRightActionControl(), attributes, "");
    state.mSkinUI.AddCapture(&button.GetActionControl());
    state.mSkinUI.AddCapture(&button.GetRightActionControl());
    const bool pushed = ExposePushedState(state, button.GetWidgetState(), attributes);
    button.GetUserControl().SetExecuteOnMouseDown(IsMenuFlagSet(attributes, "execute_on_mouse_down"));
    return state.PlaceLightWidget(button, attributes, placement, true) && pushed && styled;
}

} // namespace

/** One entry of a menu waiting for the link stage: an item bound to an action, a plain item, a
    separator or a submenu (an item with children). */
class CMenuItemConnect final : public Core::TIReturnCommand<bool>
{
public:
    CMenuItemConnect(GUI::IMenu* parentMenu, CMenuItemConnect* parentItem, CSkinModelFactory& models)
        : mParentMenu(parentMenu), mParentItem(parentItem), mModels(models)
    {
    }

    bool Execute() override;
    /** A submenu filled by someone else (a folder menu), which keeps it. */
    void SetGivenSubMenu(GUI::IMenu& submenu)
    {
        mSubMenu = &submenu;
        mHasChildren = true;
    }

    std::string mName;
    std::string mActionId;
    std::string mCheckedParamId;
    bool mSeparator = false;
    bool mHasChildren = false;
    /** Entries queued into this item's submenu. */
    int mChildren = 0;

private:
    GUI::IMenu* mParentMenu;
    CMenuItemConnect* mParentItem;
    CSkinModelFactory& mModels;
    /** Made by this item (its parent menu owns it once added) or given. */
    GUI::IMenu* mSubMenu = nullptr;
};

bool CMenuItemConnect::Execute()
{
    GUI::IMenu* target = mParentItem != nullptr ? mParentItem->mSubMenu : mParentMenu;
    if (target == nullptr)
        return true;
    bool ok = true;
    int index = -1;
    if (mHasChildren)
    {
        if (mSubMenu == nullptr)
        {
            auto submenu = std::make_unique<GUI::CMenu>(mName.c_str());
            mSubMenu = submenu.get();
            index = target->AddSubMenu(submenu.release(), true);
        }
        else
            index = target->AddSubMenu(mSubMenu, false);
    }
    else if (!mActionId.empty())
    {
        if (auto* action =
                FindAppObject<DataModel::Objects::IConstAction>(mModels.GetObjects(), mActionId.c_str(), true))
            index = target->AddItem(action, false, "");
        else
        {
            index = target->AddTextItem("Action Not Found", "");
            ok = false;
        }
    }
    else if (mSeparator)
        index = target->AddSeparator();
    else
        index = target->AddTextItem(mName.c_str(), "");

    if (!mCheckedParamId.empty())
    {
        auto* param = FindAppObject<DataModel::IConstCaptureParam>(mModels.GetObjects(), mCheckedParamId.c_str(), true);
        if (index == -1 || param == nullptr)
            return false;
        auto* listener = new CMenuItemCheckListener(*param, *target, index);
        listener->Execute();
        mModels.GetModel().AddDisconnectable(listener, true);
    }
    return ok;
}

namespace
{

enum class EMenuEntry
{
    kItem,
    kSeparator,
    kFolder,
};

/** Queues one entry of the menu being built; null when refused (logged, or inside a refused
    item, which said why). */
CMenuItemConnect* QueueMenuEntry(const SkinAttributes& attributes, CSkinBuildState& state, EMenuEntry kind)
{
    const bool separator = kind == EMenuEntry::kSeparator;
    if (!state.mMenuItems.empty() && state.mMenuItems.back() == nullptr)
        return nullptr;
    CMenuItemConnect* parent = state.mMenuItems.empty() ? nullptr : state.mMenuItems.back();
    if (parent == nullptr && state.mContextMenu == nullptr)
    {
        state.Log(0, "Cannot instantiate a menu item outside of a menu");
        return nullptr;
    }
    int& entries = parent != nullptr ? parent->mChildren : state.mContextMenuItems;
    if (entries >= kMaxSkinMenuItems)
    {
        state.Log(0, "A menu holds at most " + std::to_string(kMaxSkinMenuItems) + " entries");
        return nullptr;
    }
    if (!separator && state.mMenuItems.size() >= static_cast<std::size_t>(kMaxSkinMenuDepth))
    {
        state.Log(0, "Menu items nest at most " + std::to_string(kMaxSkinMenuDepth) + " deep");
        return nullptr;
    }
    ++entries;
    if (parent != nullptr)
        parent->mHasChildren = true;
    auto* item = new CMenuItemConnect(parent != nullptr ? nullptr : state.mContextMenu, parent, state.mModelFactory);
    item->mSeparator = separator;
    if (!separator)
    {
        item->mName = MenuAttributeText(attributes.GetValue("name"));
        if (kind == EMenuEntry::kItem)
            item->mActionId = MenuAttributeText(attributes.GetValue("action_id"));
        item->mCheckedParamId = MenuAttributeText(attributes.GetValue("checked_param_id"));
    }
    state.mModelFactory.AddLinkCommand(item);
    return item;
}

} // namespace

bool CollectActionIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    for (const char* name : {"action_id", "action", "right_click_action_id"})
        state.mModelFactory.RequireObjectFromAttribute(attributes, name);
    CollectDragDropIds(attributes, state);
    return true;
}

bool CollectMenuItemIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    CollectActionIds(attributes, state);
    state.mModelFactory.RequireObjectFromAttribute(attributes, "checked_param_id");
    return true;
}

bool BeginImageActionButton(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool styled = state.BeginElementStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUIImageActionButton();
    LoadPushableImages(button->GetImageGraphics(), attributes, state);
    return BeginActionButton(*button, attributes, state, styled,
                             DrawnPlacement(button->GetImageGraphics().GetSize(), state, true));
}

bool BeginInvisibleActionButton(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool styled = state.BeginElementStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUIInvisibleActionButton();
    return BeginActionButton(*button, attributes, state, styled, InvisiblePlacement(attributes, state));
}

bool BeginPopupMenu(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // Counted, so that the end of a refused inner menu leaves the outer one current.
    if (state.mOpenPopupMenus++ > 0)
    {
        state.Log(0, "Cannot instantiate a popup menu within another");
        return false;
    }
    auto* popup = new CPopupMenuWidget(state.CurrentWidgetEntry());
    state.mContextMenu = &popup->GetMenu();
    state.mContextMenuItems = 0;
    state.mModelFactory.GetModel().AddDisconnectable(popup, true);
    state.mSkinUI.AddCapture(&popup->GetCapture());
    return PublishPopupMenu(state, *popup, attributes, true);
}

bool EndPopupMenu(CSkinBuildState& state)
{
    if (state.mOpenPopupMenus > 0 && --state.mOpenPopupMenus == 0)
    {
        state.mContextMenu = nullptr;
        state.mContextMenuItems = 0;
    }
    return true;
}

bool BeginMenuItem(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool inMenu = state.mContextMenu != nullptr || !state.mMenuItems.empty();
    CMenuItemConnect* item = QueueMenuEntry(attributes, state, EMenuEntry::kItem);
    // A refused item inside a menu stands on the stack as null, for its end and its children.
    if (inMenu)
        state.mMenuItems.push_back(item);
    return item != nullptr;
}

bool EndMenuItem(CSkinBuildState& state)
{
    if (!state.mMenuItems.empty())
        state.mMenuItems.pop_back();
    return true;
}

bool BeginMenuSeparator(const SkinAttributes& attributes, CSkinBuildState& state)
{
    return QueueMenuEntry(attributes, state, EMenuEntry::kSeparator) != nullptr;
}

bool CollectFileSelectMenuIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // The root index and the check mark are looked up like the strings: the host supplies them
    // only when they are required.
    for (const char* name :
         {"file_path_string_id", "file_name_string_id", "root_path_index_param_id", "checked_param_id"})
        state.mModelFactory.RequireObjectFromAttribute(attributes, name);
    return true;
}

bool BeginFileSelectMenu(const SkinAttributes& attributes, CSkinBuildState& state)
{
    CSkinModelFactory& models = state.mModelFactory;
    ISkinModel& model = models.GetModel();
    ISkinModelExposure& required = models.GetRequiredObjectIds();
    const std::string name = MenuAttributeText(attributes.GetValue("name"));
    CFolderMenu* folder = nullptr;
    GUI::IMenu* menu = nullptr;
    bool ok = true;
    if (state.mContextMenu != nullptr || !state.mMenuItems.empty())
    {
        CMenuItemConnect* item = QueueMenuEntry(attributes, state, EMenuEntry::kFolder);
        if (item == nullptr)
            return false;
        auto submenu = std::make_unique<GUI::CMenu>(name.c_str());
        menu = submenu.get();
        item->SetGivenSubMenu(*menu);
        folder = new CFolderMenu(std::move(submenu));
    }
    else
    {
        auto* popup = new CPopupMenuWidget(state.CurrentWidgetEntry());
        model.AddDisconnectable(popup, true);
        menu = &popup->GetMenu();
        folder = new CFolderMenu(*menu);
        ok = PublishPopupMenu(state, *popup, attributes, false);
    }
    model.AddDisconnectable(folder, true);
    GUI::Widgets::CDirectoryMenuBuilder& builder = folder->GetBuilder();
    builder.SetAttributes(attributes.GetValue("directories"), attributes.GetValue("file_types"),
                          attributes.GetValue("root_path"));

    using DataModel::ICaptureParam;
    using DataModel::ICaptureString;
    using GUI::Widgets::CDirectoryMenuBuilder;
    if (const char* id = attributes.GetValue("file_path_string_id"))
        models.AddLinkCommand(new TConnectByRefCommand<CDirectoryMenuBuilder, ICaptureString>(
            models.GetObjects(), builder, &CDirectoryMenuBuilder::ConnectPathString, id));
    if (const char* id = attributes.GetValue("file_name_string_id"))
        models.AddLinkCommand(new TConnectByRefCommand<CDirectoryMenuBuilder, ICaptureString>(
            models.GetObjects(), builder, &CDirectoryMenuBuilder::SetNameString, id));
    if (const char* id = attributes.GetValue("root_path_index_param_id"))
        models.AddLinkCommand(new TConnectByRefCommand<CDirectoryMenuBuilder, ICaptureParam>(
            models.GetObjects(), builder, &CDirectoryMenuBuilder::SetRootIndexParam, id));

    if (const std::string id = MenuAttributeText(attributes.GetValue("id")); !id.empty())
    {
        if (const std::string refreshId = id + ".Refresh"; required.IsObjectIdIncluded(refreshId.c_str()))
        {
            auto* refresh =
                new DataModel::Objects::CAction(new Core::TCommand<CFolderMenu>(folder, &CFolderMenu::Rebuild), true);
            refresh->GetInfo().SetName("Refresh");
            ok = model.AddDisconnectableAction(refreshId.c_str(), refresh, &required, true) && ok;
        }
        if (const std::string indexId = id + ".selected_file_index"; required.IsObjectIdIncluded(indexId.c_str()))
        {
            auto* index = new DataModel::Objects::CCaptureParam();
            DataModel::Objects::CParamInfo& info = index->GetInfoObject();
            info.SetName("Selection");
            info.SetType(DataModel::Objects::EParamType::Integer);
            info.SetMinValue(-1);
            info.SetMaxValue(-1);
            info.SetDefaultValue(-1);
            index->SetValue(-1);
            builder.ConnectIndexParam(index);
            ok = model.AddCaptureParam(indexId.c_str(), index, &required, true) && ok;
        }
        if (const std::string selectedId = id + ".item_selected"; required.IsObjectIdIncluded(selectedId.c_str()))
            ok = model.AddEventProvider(selectedId.c_str(), &menu->GetItemSelectedEvent(), &required, false) && ok;
    }
    if (!Containers::IsAttributeEqual(attributes, "scan_on_load", "false") &&
        !Containers::IsAttributeEqual(attributes, "scan_on_load", "0"))
        builder.BuildMenu();
    return ok;
}

} // namespace Velmor::AppEngine::Detail
