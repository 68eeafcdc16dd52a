/*
 * Applies the cursor, visibility, focus, opacity and drag and drop attributes of a skin element to
 * its widget, then publishes the widget's live state to the skin model under the element's id.
 * Widget events reach a listener, which feeds an input companion; the companion's change event
 * tells the model's parameter to read the listener's getter again. Listeners attach in their
 * constructor and detach in their destructor, and the model adopts them, so the widget must still
 * exist when the model releases them. SetupWidgetEvents sets the attributes first, because
 * publishing reads some of the resulting widget state.
 */
#include "Velmor/Views/SkinUI/Detail/SkinWidgetEvents.h"

#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/Detail/SkinDragDrop.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueWrapper.h"
#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/IKeyEventFilter.h"
#include "Velmor/GUI/IWidget.h"
#include "Velmor/GUI/IWidgetBase.h"
#include "Velmor/Views/Widgets/WidgetInputCompanions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using GUI::Widgets::CWidgetKeyEventsWrapper;
using GUI::Widgets::CWidgetMouseButtonsState;
using GUI::Widgets::CWidgetMousePositionWrapper;
using GUI::Widgets::CWidgetMouseWheelEventsWrapper;

/** The widget's mouse moves into the position companion; the screen position is read on demand,
    since the widget may move without the mouse. */
class CMousePositionListener
{
public:
    // Registers in the constructor body, when the position companion and the command that feeds it
    // both exist, so an event can arrive at once.
    CMousePositionListener(GUI::IWidgetBase& widget, double scale)
        : mWidget(widget), mPosition(scale), mMove(this, &CMousePositionListener::OnMove)
    {
        mWidget.GetMouseTrackEvent().AddListener(mMove);
    }
    ~CMousePositionListener()
    {
        // The command is a member of this listener, so it has to leave the widget's event before
        // the listener is gone; otherwise the next mouse move would call into freed memory.
        Core::TIArgCommand<const Core::C2DPoint&>* move = &mMove;
        mWidget.GetMouseTrackEvent().RemoveListener(move, false);
    }
    // A copy's command would still be bound to the first listener and would not be registered with
    // the widget, so copying is ruled out.
    CMousePositionListener(const CMousePositionListener&) = delete;
    CMousePositionListener& operator=(const CMousePositionListener&) = delete;

    double GetX() const { return mPosition.GetX(); }
    double GetY() const { return mPosition.GetY(); }
    double GetScreenX() const { return WithScreenOrigin().GetScreenX(); }
    double GetScreenY() const { return WithScreenOrigin().GetScreenY(); }
    Core::CEventProvider& GetXChangedEvent() { return mPosition.GetXChangedEvent(); }
    Core::CEventProvider& GetYChangedEvent() { return mPosition.GetYChangedEvent(); }

private:
    void OnMove(const Core::C2DPoint& point) { mPosition.OnMouseMove(point.x, point.y); }
    // Refreshes the widget's screen origin in the companion before a screen coordinate is read. It
    // is const because the getters of a read-only parameter are, which is why the companion is
    // mutable.
    const CWidgetMousePositionWrapper& WithScreenOrigin() const
    {
        // Three cases follow. Inside a parent widget the origin is the widget's position plus the
        // parent's screen position: (10, 20) in a parent at (300, 200) gives (310, 220). Without a
        // parent, a native widget answers its own screen position, which replaces this value.
        // Otherwise the absolute position is used as it is.
        Core::C2DPoint origin = mWidget.GetAbsolutePosition();
        if (const GUI::IWidget* parent = mWidget.GetParentWidget())
        {
            const Core::C2DPoint parentOrigin = parent->GetScreenPosition();
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
        else if (const auto* native = dynamic_cast<const GUI::IWidget*>(&mWidget))
            origin = native->GetScreenPosition();
        mPosition.SetWidgetScreenPosition(origin.x, origin.y);
        return mPosition;
    }

    GUI::IWidgetBase& mWidget;
    mutable CWidgetMousePositionWrapper mPosition;
    Core::TArgCommand<CMousePositionListener, const Core::C2DPoint&> mMove;
};

// Keeps one number for the pressed buttons, fed by two events: button changes, and the mouse
// entering or leaving the widget. Both commands must be detached on destruction, since both point
// back at this object.
class CMouseButtonsListener
{
public:
    explicit CMouseButtonsListener(GUI::IWidgetBase& widget)
        : mWidget(widget), mButton(this, &CMouseButtonsListener::OnButton), mOver(this, &CMouseButtonsListener::OnOver)
    {
        mWidget.GetMouseButtonEvent().AddListener(mButton);
        mWidget.GetMouseOverChangedEvent().AddListener(mOver);
    }
    ~CMouseButtonsListener()
    {
        Core::TIArgCommand<const GUI::IMouseEvent&>* button = &mButton;
        mWidget.GetMouseButtonEvent().RemoveListener(button, false);
        Core::ICommand* over = &mOver;
        mWidget.GetMouseOverChangedEvent().RemoveListener(over, false);
    }
    CMouseButtonsListener(const CMouseButtonsListener&) = delete;
    CMouseButtonsListener& operator=(const CMouseButtonsListener&) = delete;

    double GetButtons() const { return mState.GetButtons(); }
    Core::CEventProvider& GetChangeEvent() { return mState.GetChangeEvent(); }

private:
    void OnButton(const GUI::IMouseEvent& event)
    {
        // The state of all three buttons is passed on, not just the one that changed, so the
        // companion gets the full picture with each event.
        mState.OnButtonEvent(event.IsButtonDown(0), event.IsButtonDown(1), event.IsButtonDown(2));
    }
    // Crossing the widget's edge brings no button event, so the widget is asked directly whether
    // the mouse is over it and held down.
    void OnOver() { mState.OnMouseOverChanged(mWidget.IsMouseOver(), mWidget.IsMouseDown()); }

    GUI::IWidgetBase& mWidget;
    CWidgetMouseButtonsState mState;
    Core::TArgCommand<CMouseButtonsListener, const GUI::IMouseEvent&> mButton;
    Core::TCommand<CMouseButtonsListener> mOver;
};

// Passes raw wheel deltas to a companion that offers separate up and down events. One listener
// serves both directions.
class CMouseWheelListener
{
public:
    explicit CMouseWheelListener(GUI::IWidgetBase& widget)
        : mWidget(widget), mWheel(this, &CMouseWheelListener::OnWheel)
    {
        mWidget.GetMouseWheelEvent().AddListener(mWheel);
    }
    ~CMouseWheelListener()
    {
        Core::TIArgCommand<const GUI::IMouseWheelEvent&>* wheel = &mWheel;
        mWidget.GetMouseWheelEvent().RemoveListener(wheel, false);
    }
    CMouseWheelListener(const CMouseWheelListener&) = delete;
    CMouseWheelListener& operator=(const CMouseWheelListener&) = delete;

    Core::CEventProvider& GetUpEvent() { return mSteps.GetUpEvent(); }
    Core::CEventProvider& GetDownEvent() { return mSteps.GetDownEvent(); }

private:
    void OnWheel(const GUI::IMouseWheelEvent& event) { mSteps.OnWheel(event.GetWheelDelta()); }

    GUI::IWidgetBase& mWidget;
    CWidgetMouseWheelEventsWrapper mSteps;
    Core::TArgCommand<CMouseWheelListener, const GUI::IMouseWheelEvent&> mWheel;
};

/** Key presses or releases that pass "handled_keys"; "all" listens without a filter, so the
    toolkit reports every key as handled by the widget. */
class CKeyListener final : public GUI::IKeyEventFilter
{
public:
    // A null "handled_keys" is not "all": the listener then acts as the filter itself and leaves
    // the decision to the key companion. Only the exact text "all" drops the filter.
    CKeyListener(GUI::IWidgetBase& widget, const char* handledKeys, bool down)
        : mWidget(widget),
          mKeys(handledKeys),
          mAll(handledKeys != nullptr && std::strcmp(handledKeys, "all") == 0),
          mDown(down),
          mKey(this, &CKeyListener::OnKey)
    {
        // Has to wait for the constructor body: Provider() reads mAll and mDown, and the filter it
        // may hand out is this object, whose Accepts() needs mKeys.
        Provider().AddListener(mKey);
    }
    ~CKeyListener() override
    {
        Core::TIArgCommand<const GUI::IKeyEvent&>* key = &mKey;
        // Removal must reach the same provider as the registration did, so it asks with the same
        // filter and direction. This holds because mAll and mDown are not changed after
        // construction; code that alters either would have to register the listener again.
        Provider().RemoveListener(key, false);
    }
    CKeyListener(const CKeyListener&) = delete;
    CKeyListener& operator=(const CKeyListener&) = delete;

    // Tests the same mapped key code that OnKey() records, so the filter and the published value
    // cannot disagree about a key outside the list.
    bool Accepts(const GUI::IKeyEvent& event) override { return mKeys.Passes(KnownKey(event), event.GetCharacter()); }

    double GetKey() const { return mKeys.GetKey(); }
    const char* GetCharacters() const { return mKeys.GetCharacters(); }
    CWidgetKeyEventsWrapper& Keys() { return mKeys; }

private:
    Core::TIArgEventProvider<const GUI::IKeyEvent&>& Provider()
    {
        // A null filter is how listening to all keys is requested from the widget.
        GUI::IKeyEventFilter* filter = mAll ? nullptr : this;
        return mDown ? mWidget.GetKeyDownEvent(filter) : mWidget.GetKeyUpEvent(filter);
    }
    /** A code outside the key list reads as "unknown", inside the range the key object declares. */
    static std::int32_t KnownKey(const GUI::IKeyEvent& event)
    {
        // Both ends of the range are accepted; a code below or above it becomes
        // kVirtualKeyUnknown, which is also the maximum PublishKeys() declares for the key
        // parameter.
        const std::int32_t key = event.GetKey();
        return key >= GUI::Keys::kVirtualKeyCharacter && key <= GUI::Keys::kVirtualKeyUnknown
                   ? key
                   : GUI::Keys::kVirtualKeyUnknown;
    }
    void OnKey(const GUI::IKeyEvent& event) { mKeys.OnKey(KnownKey(event), event.GetCharacter(), event.GetRepeatCount()); }

    GUI::IWidgetBase& mWidget;
    CWidgetKeyEventsWrapper mKeys;
    bool mAll;
    bool mDown;
    Core::TArgCommand<CKeyListener, const GUI::IKeyEvent&> mKey;
};

// Parameter types that read their value through a getter and follow a change event. Focus and
// opacity also take a setter, so the model can write them; the others are read-only.
template <class Owner>
using TConstParam = DataModel::TConstCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, double>;
using CMouseOverParam = DataModel::TConstCaptureValueWrapper<GUI::IWidgetBase, IConstParamInfo, CParamInfo, bool>;
using CFocusParam = DataModel::TCaptureValueWrapper<GUI::IObject, IConstParamInfo, CParamInfo, bool, bool>;
using COpacityParam = DataModel::TCaptureValueWrapper<GUI::IObject, IConstParamInfo, CParamInfo, float, float>;
using CCharactersString =
    DataModel::TConstCaptureValueWrapper<CKeyListener, IConstStringInfo, CStringInfo, const char*>;

/** The publishing of one widget's sub-objects under "<id>.": each only when required, in order,
    while no registration has failed. */
class CWidgetPublisher
{
public:
    // Holds references to the attributes, widget and factory, so it is meant to live only for the
    // call that publishes. What must last longer is handed to the model.
    CWidgetPublisher(CSkinBuildState& state, GUI::IWidgetBase& widget, const SkinAttributes& attributes,
                     const std::string& id)
        : mFactory(state.mModelFactory),
          mModel(mFactory.GetModel()),
          mRequired(mFactory.GetRequiredObjectIds()),
          mWidget(widget),
          mAttributes(attributes),
          mId(id),
          mScale(state.mElementScale * state.GetEnclosingScale())
    {
    }

    // Each step runs only while the ones before it succeeded, so the first failure ends the
    // publishing; what was registered by then stays in the model.
    bool Publish()
    {
        bool ok = true;
        if (Required("mouse_over"))
        {
            auto* over = new CMouseOverParam(&mWidget, &GUI::IWidgetBase::IsMouseOver,
                                             &mWidget.GetMouseOverChangedEvent());
            // Mouse over gets a fixed range and name only; unlike focus and opacity, its info is
            // not read from the element's attributes.
            SetRange(over->GetInfoForChange(), "mouse_over", EParamType::Boolean, 0, 1, 0);
            ok = mModel.AddConstParam(SubId("mouse_over").c_str(), over, &mRequired, true);
        }
        if (ok)
            ok = PublishPositions();
        if (ok && Required("mouse_down"))
        {
            auto* buttons = Adopt(new CMouseButtonsListener(mWidget));
            ok = AddConstParam("mouse_down", buttons, &CMouseButtonsListener::GetButtons, buttons->GetChangeEvent(),
                               EParamType::Real, 0, kMouseDownMax, true);
        }
        if (ok)
            ok = PublishWheel();
        if (ok)
            ok = PublishKeys("key_pressed", true);
        if (ok)
            ok = PublishKeys("key_released", false);
        if (ok && Required("focus"))
        {
            auto* focus = new CFocusParam(&mWidget, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus,
                                          &mWidget.GetFocusChangedEvent());
            SetRange(focus->GetInfoForChange(), "focus", EParamType::Boolean, 0, 1, 0);
            // The result is kept aside rather than returned at once, so that the new parameter is
            // still handed to the model when its attributes do not read well. The failure is
            // joined in afterwards.
            const bool read = ReadInfo(focus->GetInfoForChange(), "focus");
            ok = mModel.AddParam(SubId("focus").c_str(), focus, &mRequired, true) && read;
        }
        if (ok && Required("opacity"))
        {
            auto* opacity = new COpacityParam(&mWidget, &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity,
                                              &mWidget.GetOpacityChangedEvent());
            // The default is the opacity the widget has now. SetupWidgetEvents() has already
            // applied the "opacity" attribute, so an element with "50%" gets a default of 0.5.
            SetRange(opacity->GetInfoForChange(), "opacity", EParamType::Real, 0, 1, mWidget.GetOpacity());
            const bool read = ReadInfo(opacity->GetInfoForChange(), "opacity");
            ok = mModel.AddParam(SubId("opacity").c_str(), opacity, &mRequired, true) && read;
        }
        return ok;
    }

private:
    // Builds the full id of a sub-object: "panel" and "focus" give "panel.focus". Lookup, naming
    // and registration all go through here, so they agree on the spelling.
    std::string SubId(const char* suffix) const { return mId + "." + suffix; }
    bool Required(const char* suffix) const { return mRequired.IsObjectIdIncluded(SubId(suffix).c_str()); }

    template <class T>
    T* Adopt(T* object)
    {
        // The adapter lets the model destroy objects that share no base class. The bare pointer
        // stays usable by the caller, because parameters and events registered later point into
        // the adopted object.
        mModel.AdoptObject(new CoreUtilities::TDestroyAdapter<T>(object));
        return object;
    }

    // Fills in the info before ReadInfo() is called on it, so the element's attributes are read
    // onto a complete name, type and range.
    void SetRange(CParamInfo& info, const char* suffix, EParamType type, double minimum, double maximum,
                  double defaultValue) const
    {
        info.SetName(SubId(suffix).c_str());
        info.SetType(type);
        info.SetMinValue(minimum);
        info.SetMaxValue(maximum);
        info.SetDefaultValue(defaultValue);
    }
    bool ReadInfo(CParamInfo& info, const char* suffix)
    {
        return mFactory.ReadSubObjectInfoAttributes(info, mAttributes, suffix);
    }

    /** A read-only parameter over the owner's getter, its info read under the suffix. */
    template <class Owner>
    bool AddConstParam(const char* suffix, Owner* owner, double (Owner::*getter)() const,
                       Core::IEventProvider& changed, EParamType type, double minimum, double maximum, bool metadata)
    {
        auto* param = new TConstParam<Owner>(owner, getter, &changed);
        SetRange(param->GetInfoForChange(), suffix, type, minimum, maximum, 0);
        // Without metadata the attributes are not read, and that counts as success.
        const bool read = !metadata || ReadInfo(param->GetInfoForChange(), suffix);
        // Registration stands left of the && so that the parameter reaches the model even when
        // reading its attributes failed.
        return mModel.AddConstParam(SubId(suffix).c_str(), param, &mRequired, true) && read;
    }

    // Publishes up to four coordinates over one shared listener, which is created at the first
    // required axis. An element that requires none of them adds no mouse move listener.
    bool PublishPositions()
    {
        struct SAxis
        {
            const char* suffix;
            double (CMousePositionListener::*getter)() const;
            bool x;
        };
        static constexpr SAxis kAxes[] = {
            {"mouse_position.x", &CMousePositionListener::GetX, true},
            {"mouse_position.y", &CMousePositionListener::GetY, false},
            {"mouse_screen_position.x", &CMousePositionListener::GetScreenX, true},
            {"mouse_screen_position.y", &CMousePositionListener::GetScreenY, false},
        };
        // Positions have no natural limit, and screen coordinates can be negative on a monitor
        // left of or above the main one, so the range spans all finite doubles.
        constexpr double kLargest = std::numeric_limits<double>::max();
        CMousePositionListener* position = nullptr;
        bool ok = true;
        for (const SAxis& axis : kAxes)
        {
            if (!Required(axis.suffix))
                continue;
            if (position == nullptr)
                position = Adopt(new CMousePositionListener(mWidget, mScale));
            // A screen coordinate follows the change event of the widget axis it belongs to; there
            // is no separate event for the screen position.
            Core::CEventProvider& changed = axis.x ? position->GetXChangedEvent() : position->GetYChangedEvent();
            // The call comes before ok in the expression, so a failed axis does not keep the
            // remaining ones from being registered, yet the failure is still answered.
            ok = AddConstParam(axis.suffix, position, axis.getter, changed, EParamType::Real, -kLargest, kLargest,
                               true) &&
                 ok;
        }
        return ok;
    }

    bool PublishWheel()
    {
        const bool up = Required("mouse_wheel_up");
        const bool down = Required("mouse_wheel_down");
        // Leaves before creating a listener, so the widget's wheel event is not subscribed to
        // without need.
        if (!up && !down)
            return true;
        auto* wheel = Adopt(new CMouseWheelListener(mWidget));
        bool ok = true;
        // The event is a member of the wheel listener the model has adopted, so its lifetime is
        // the listener's and it must not be deleted on its own.
        if (up)
            ok = mModel.AddEventProvider(SubId("mouse_wheel_up").c_str(), &wheel->GetUpEvent(), &mRequired, false);
        // Tried even when the upward event failed to register, with both results combined.
        if (down)
            ok = mModel.AddEventProvider(SubId("mouse_wheel_down").c_str(), &wheel->GetDownEvent(), &mRequired,
                                         false) &&
                 ok;
        return ok;
    }

    // Publishes one key event with its characters and key code; "key_pressed" on "panel" leads to
    // "panel.key_pressed", "panel.key_pressed.characters" and "panel.key_pressed.key". The last
    // two are considered only when the event itself is required.
    bool PublishKeys(const char* name, bool down)
    {
        if (!Required(name))
            return true;
        // Presses and releases each get their own listener, so their last key and characters are
        // kept apart, while both use the same "handled_keys".
        auto* keys = Adopt(new CKeyListener(mWidget, mAttributes.GetValue("handled_keys"), down));
        if (!mModel.AddEventProvider(SubId(name).c_str(), &keys->Keys().GetKeyEvent(), &mRequired, false))
            return false;
        const std::string characters = std::string(name) + ".characters";
        if (Required(characters.c_str()))
        {
            auto* text = new CCharactersString(keys, &CKeyListener::GetCharacters,
                                               &keys->Keys().GetCharactersChangedEvent());
            text->GetInfoForChange().SetName(SubId(characters.c_str()).c_str());
            if (!mModel.AddConstString(SubId(characters.c_str()).c_str(), text, &mRequired, true))
                return false;
        }
        // Handed over whether required or not: the model enters it only when it is.
        const std::string key = std::string(name) + ".key";
        auto* code = new TConstParam<CKeyListener>(keys, &CKeyListener::GetKey, &keys->Keys().GetKeyChangedEvent());
        CParamInfo& info = code->GetInfoForChange();
        SetRange(info, key.c_str(), EParamType::Integer, 0, GUI::Keys::kVirtualKeyUnknown, 0);
        // Gives the numeric code a text form from the key name table, so a text bound to this
        // parameter can show a name.
        info.SetValueToText(new DataModel::Objects::CEnumToText(GUI::Keys::kVirtualKeyNames, 0), true);
        const bool read = ReadInfo(info, key.c_str());
        return mModel.AddConstParam(SubId(key.c_str()).c_str(), code, &mRequired, true) && read;
    }

    CSkinModelFactory& mFactory;
    ISkinModel& mModel;
    ISkinModelExposure& mRequired;
    GUI::IWidgetBase& mWidget;
    const SkinAttributes& mAttributes;
    // The id is copied, since the sub-object ids are built from it throughout the publishing.
    std::string mId;
    double mScale;
};

} // namespace

// Answers false and leaves opacity untouched when the attribute is missing or empty, so the caller
// can tell "not given" from an opacity of 1.
bool ReadOpacityAttribute(const SkinAttributes& attributes, float& opacity)
{
    const char* text = attributes.GetValue("opacity");
    if (text == nullptr || *text == '\0')
        return false;
    // A percent sign anywhere switches the scale: "50%" gives 0.5, as does "0.5". Without the sign
    // "50" is read as 50 and then clamped to 1.
    const bool percent = std::strchr(text, '%') != nullptr;
    const float value = percent ? Containers::GetFloatAttribute(attributes, "opacity", 100.0f) * 0.01f
                                : Containers::GetFloatAttribute(attributes, "opacity", 1.0f);
    // A NaN reads as fully opaque rather than reaching the widget.
    opacity = value == value ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
    return true;
}

bool SetupWidgetEvents(CSkinBuildState& state, GUI::IWidgetBase& widget, const SkinAttributes& attributes,
                       Graphics::I2DGraphics* dragImage)
{
    // The widget keeps a copy; an unknown system cursor or a file that does not load is a warning
    // and leaves the default cursor.
    if (const std::unique_ptr<GUI::ICursor> cursor{CreateCursorFromAttributes(
            attributes, state.mParser.GetRootFilePath(), &GUI::CResourcesManager::GetInstance(), state.mLog)})
        widget.SetCursor(cursor.get());
    // Visible unless the attribute is explicitly false, so an element without it is shown.
    widget.Show(!Containers::IsAttributeFalse(attributes, "visible"));
    // Set only when the attribute is present; otherwise the widget keeps the focus behaviour it
    // was created with.
    if (attributes.GetValue("auto_focus") != nullptr)
        widget.SetAutoFocus(!Containers::IsAttributeFalse(attributes, "auto_focus"));
    if (attributes.GetValue("accept_focus") != nullptr)
        widget.SetAcceptFocus(!Containers::IsAttributeFalse(attributes, "accept_focus"));
    // Its sub-object's failure does not fail the element.
    state.mModelFactory.ReadEnabledAttribute(widget, attributes, nullptr);
    float opacity = 1.0f;
    // Has to come before the publishing below, which takes the widget's current opacity as the
    // parameter's default.
    if (ReadOpacityAttribute(attributes, opacity))
        widget.SetOpacity(opacity);

    bool ok = SetupDragSource(state, widget, attributes, dragImage);
    // The drop target is set up even when the drag source failed; either failure then prevents
    // publishing.
    ok = SetupDropTarget(state, widget, attributes) && ok;
    const char* id = attributes.GetValue("id");
    // Without an id there is no name to publish under, which is not an error: the result of the
    // drag and drop setup is answered.
    if (id == nullptr || *id == '\0' || !ok)
        return ok;
    // The publisher is a temporary and is gone after this statement; the listeners and parameters
    // it created live on in the model.
    return CWidgetPublisher(state, widget, attributes, id).Publish();
}

} // namespace Velmor::AppEngine::Detail
