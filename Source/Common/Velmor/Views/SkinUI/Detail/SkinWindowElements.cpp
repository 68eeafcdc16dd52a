// Windows of a skin: the WINDOW and VLML_WINDOW elements, their controller and the opening of its native window.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Views/SkinUI/CWindowController.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinTextAttributes.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Views/Widgets/SmallWindows.h"

#include <cmath>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

/** The backend window a widget is shown in: its own for a light-widget host with a window of its
    own, else the one of the view tree it is in; 0 when none exists. */
GUI::NativeHandle WindowOf(const GUI::IWidget* widget)
{
    if (widget == nullptr)
        return 0;
    if (const auto* adapter = dynamic_cast<const GUI::CLightWidgetAdapter*>(widget);
        adapter != nullptr && adapter->GetWindow() != 0)
        return adapter->GetWindow();
    return widget->GetNativeWindow();
}

/** A skin's window, owned by the skin data as a close command: a close destroys the native
    window (made again at the next opening), the unload deletes the window. It opens owned by the
    backend window of the parent it is created in, so that it stays above it. */
class CSkinWindow final : public Core::ICommand, public GUI::IChildCreate
{
public:
    explicit CSkinWindow(const GUI::CGUIContext& context) : mWindow(context) {}

    GUI::Widgets::CGenericWindow& GetWindow() { return mWindow; }

    void Execute() override { mWindow.Destroy(); }
    bool Create(GUI::ILightWidget& parent) override { return Open(WindowOf(parent.GetParentWidget())); }
    bool Create(GUI::IWidget& parent) override { return Open(WindowOf(&parent)); }
    bool Create(GUI::IWindow& parent) override { return Open(parent.GetNativeHandle()); }

private:
    bool Open(GUI::NativeHandle owner) { return mWindow.IsCreated() || mWindow.CreateNativeWindow(owner); }

    GUI::Widgets::CGenericWindow mWindow;
};

/** The window's own attributes onto a new controller, which the skin model owns; answers whether
    its sub-objects were published. */
bool ReadWindowAttributes(GUI::Widgets::CGenericWindow& window, const SkinAttributes& attributes,
                          CSkinBuildState& state)
{
    auto* controller = new CWindowController(window);
    state.mSkinUI.GetSkinModel().AddDisconnectable(controller, true);
    if (attributes.GetValue("visible") != nullptr)
        controller->SetVisible(!Containers::IsAttributeFalse(attributes, "visible"));
    if (attributes.GetValue("modal") != nullptr)
    {
        // A modal window waits hidden until something shows it.
        const bool modal = Containers::IsAttributeTrue(attributes, "modal");
        if (modal)
            controller->SetVisible(false);
        controller->SetModal(modal);
    }
    state.mModelFactory.ReadEnabledAttribute(window, attributes, nullptr);
    if (const std::optional<double> opacity = ReadOpacityAttribute(attributes, "opacity"))
        window.SetOpacity(static_cast<float>(*opacity));
    window.SetTitle(attributes.GetValue("title"));
    state.OpenListForWindows().AddCommand([controller] { return controller->OnWindowOpened(); });
    controller->SetHPosition(
        Containers::GetDoubleAttribute(attributes, "h_position", CWindowController::kUnsetPosition));
    controller->SetVPosition(
        Containers::GetDoubleAttribute(attributes, "v_position", CWindowController::kUnsetPosition));
    controller->SetResetPositionOnClose(Containers::IsAttributeTrue(attributes, "reset_position_on_close"));
    // What the window holds opens with it: its native window first, then its content.
    if (!state.mModelOnly)
        state.mOpenLists.push_back(&controller->GetOpenList());
    return PublishWindowObjects(*controller, attributes, state.mModelFactory);
}

/** The window takes no place in the enclosing layout: its content's cell is a root cell. */
void OpenWindowContent(CSkinWindow& skinWindow, const SkinAttributes& attributes, CSkinBuildState& state,
                       bool& published)
{
    GUI::Widgets::CGenericWindow& window = skinWindow.GetWindow();
    published = ReadWindowAttributes(window, attributes, state);
    state.AddLayoutCell(nullptr, attributes);
    if (!window.IsCreated())
        state.QueueOpenWindowCommand(skinWindow);
    state.mSkinUI.AddCloseCommand(&skinWindow);
    state.PushWidgetFrame({&window, nullptr, nullptr, false}, {});
}

/** A side of the window in skin units, bounded so that it stays within kMaxSkinSide pixels
    after scaling (with a warning when it did not). */
void BoundWindowSide(Containers::CNamedAttributes& content, const char* element, const char* name, double scale,
                     CSkinBuildState& state)
{
    const int side = Containers::GetIntAttribute(content, name, -1);
    if (side <= 0 || !(scale > 0.0) || side * scale <= kMaxSkinSide)
        return;
    state.Log(1, std::string(element) + ": \"" + std::string(name) + "\": " + std::to_string(RoundSkinPixels(side * scale)) +
                     " pixels is out of range, " + std::to_string(kMaxSkinSide) + " is used");
    const int bounded = static_cast<int>(std::floor(kMaxSkinSide / scale));
    content.SetValue(name, std::to_string(bounded).c_str());
}

/** A window whose content the given element begin builds: a WIDGET, or a sub-skin. */
bool BeginWindowWith(const SkinAttributes& attributes, CSkinBuildState& state, const char* element, bool buffering,
                     SkinElementBegin beginContent)
{
    // A window starts from the system's default font, not from the enclosing element's.
    bool ok = state.BeginElementStyle(attributes, true);
    const double scale = state.mElementScale * state.GetEnclosingScale();
    const GUI::CGUIContext* context = state.mSkinUI.GetGUIContext();
    Containers::CNamedAttributes content;
    MakeWindowContentAttributes(content, attributes, buffering);
    if (context == nullptr)
    {
        state.Log(0, std::string(element) + ": this skin cannot open windows");
        // What the end pops: the window's level and frame, its open list, and its content.
        state.AddLayoutCell(nullptr, attributes);
        state.PushWidgetFrame(state.CurrentWidgetEntry(), {});
        if (!state.mModelOnly)
            state.mOpenLists.push_back(&state.OpenListForWindows());
        state.BeginElementStyle(content, false);
        state.AddLayoutCell(nullptr, content);
        state.PushWidgetFrame(state.CurrentWidgetEntry(), {});
        return false;
    }
    auto* skinWindow = new CSkinWindow(*context);
    GUI::Widgets::CGenericWindow& window = skinWindow->GetWindow();
    window.SetHideOnClose(true);
    // A window counts as shown until its element says otherwise.
    window.Show(true);
    window.SetWindowFlags(static_cast<std::uint32_t>(ReadWindowFlags(attributes)));
    bool published = true;
    OpenWindowContent(*skinWindow, attributes, state, published);
    BoundWindowSide(content, element, "width", scale, state);
    BoundWindowSide(content, element, "height", scale, state);
    ok = beginContent(content, state) && ok;
    // A refused sub-object fails the load like any other element's.
    return ok && published;
}

} // namespace

bool BeginWindow(const SkinAttributes& attributes, CSkinBuildState& state)
{
    return BeginWindowWith(attributes, state, "WINDOW", true, &BeginWidget);
}

bool BeginSubSkinWindow(const SkinAttributes& attributes, CSkinBuildState& state)
{
    return BeginWindowWith(attributes, state, "VLML_WINDOW", false, &BeginSubSkin);
}

bool EndWindow(CSkinBuildState& state)
{
    if (!state.mModelOnly && !state.mOpenLists.empty())
        state.mOpenLists.pop_back();
    // The content's end, which the parser never sees, then the window's own.
    EndWidget(state);
    EndWidget(state);
    return true;
}

} // namespace Velmor::AppEngine::Detail
