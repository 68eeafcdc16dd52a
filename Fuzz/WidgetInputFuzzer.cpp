// A widget's behaviour and response attributes read from skin text, then mouse, wheel and key input
// and writes of its published settings: every parameter the widget publishes reads a number inside
// the range its info declares, the opacity stays in 0 to 1 and the zoom at 1 or more.
// Input: "name=value" lines up to the first NUL (the element's attributes; its id is "w"), then
// steps of four bytes.
#include "Support/FuzzHarness.h"
#include "Common/Velmor/Views/SkinUI/SkinUIFakes.h"
#include "Support/HandScheduling.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Views/SkinUI/CSkinUIFactory.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/Detail/SkinWidgetEvents.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Views/SkinUI/ISkinWidget.h"
#include "Velmor/Views/SkinUI/ISkinWidgetOpenList.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor;

namespace
{

// Puts one widget and one param control through the skin code in two phases, attributes first and
// input steps second, with the same range check after the setup and after each step. A step picks
// its action by its first byte and takes the details from the other three. CWidgetInputEvent
// stands in for mouse, wheel and key events alike. The ids to watch are given to the model factory
// before the setup calls, and the check later looks up the objects by the same ids in the skin's
// model.
class CWidgetInputNative final : public GUI::INativeEvent
{
public:
    const void* GetBackendInput() const override { return nullptr; }
};

// One object implements all three event interfaces, so a step fills in just the fields its action
// needs and can pass the event to a mouse, wheel or key method. Modifier keys always read as up.
class CWidgetInputEvent final : public GUI::IMouseEvent, public GUI::IMouseWheelEvent, public GUI::IKeyEvent
{
public:
    GUI::INativeEvent& GetNativeEvent() override { return mNative; }
    Core::C2DPoint GetPosition() const override { return mPosition; }
    bool IsKeyDown(GUI::EModifierKey) const override { return false; }
    // The range is tested before the shift, so an odd button number gives false instead of an
    // undefined shift. With mButtons = 5, buttons 0 and 2 are down and 1 is up.
    bool IsButtonDown(std::int32_t button) const override { return button >= 0 && button < 3 && (mButtons >> button) & 1; }
    // The mask keeps the three bits IsButtonDown knows, so mButtons = 8 means no button.
    bool IsAnyButtonDown() const override { return (mButtons & 7) != 0; }
    std::int32_t GetWheelDelta() const override { return mSteps; }
    GUI::Keys::EVirtualKey GetKey() const override { return mKey; }
    std::int32_t GetCharacter() const override { return mCharacter; }
    std::int32_t GetRepeatCount() const override { return mRepeats; }

    CWidgetInputNative mNative;
    Core::C2DPoint mPosition;
    int mButtons = 0;
    std::int32_t mSteps = 0;
    GUI::Keys::EVirtualKey mKey = GUI::Keys::kVirtualKeyUnknown;
    std::int32_t mCharacter = -1;
    std::int32_t mRepeats = 1;
};

// The names start with the id given to the element below. They serve twice, to register the
// objects and to find them again for the check, so a name added here is covered by both.
const char* const kWidgetInputIds[] = {
    "w.mouse_over", "w.mouse_position.x", "w.mouse_position.y", "w.mouse_screen_position.x",
    "w.mouse_screen_position.y", "w.mouse_down", "w.key_pressed.key", "w.key_released.key", "w.focus",
    "w.opacity", "w.enabled", "w.reverse", "w.positions_count", "w.zoom", "w.offset", "w.value",
};

void CheckWidgetInputRanges(const AppEngine::CSkinModel& model, const GUI::CLightWidget& widget,
                            const DataModel::Controls::CParamControl& control)
{
    for (const char* id : kWidgetInputIds)
    {
        auto* param = AppEngine::FindAppObject<DataModel::IConstCaptureParam>(model.GetObjects(), id, false);
        // An id for which nothing was published is skipped, not reported.
        if (param == nullptr)
            continue;
        const double value = param->GetValue();
        const auto& info = param->GetInfo();
        // Negated so that NaN fails too: comparisons with NaN are false, and a test for below the
        // minimum or above the maximum would let it through.
        if (!(value >= info.GetMinValue() && value <= info.GetMaxValue()))
            Fuzz::Fail("WidgetInput", (std::string(id) + " reads " + std::to_string(value) + " outside its range")
                                          .c_str());
    }
    if (!(widget.GetOpacity() >= 0.0f && widget.GetOpacity() <= 1.0f))
        Fuzz::Fail("WidgetInput", "an opacity outside 0 to 1");
    if (!(control.GetZoom() >= 1.0) || !std::isfinite(control.GetOffset()))
        Fuzz::Fail("WidgetInput", "a zoom below 1 or an offset that is not finite");
}

} // namespace

VELMOR_FUZZ_TARGET(WidgetInput)
{
    // Built with an explicit size so that NUL bytes stay in the string and can be searched for.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\0');
    const std::string text = input.substr(0, end);
    // Without a NUL the whole input is attribute text and there are no steps. The text a=1, a NUL
    // and then bcde give one attribute and one step.
    const std::string steps = end == std::string::npos ? std::string() : input.substr(end + 1);

    CoreUtilities::CMemMessageLog log;
    Velmor::Testing::CHandTimer timer;
    Velmor::Testing::CHandQueue invoker;
    // The widget and the control outlive the model, whose companions listen to them.
    GUI::LightWidgets::CGraphicsLightWidget widget(new Graphics::C2DEmptyGraphics(), true);
    DataModel::Controls::CParamControl control;
    // Takes the timer, queue and log by address, so they are declared earlier and outlive it.
    AppEngine::Testing::CTestSkinUI skin(&timer, &invoker, &log);
    AppEngine::Testing::CTestSkinWidget host(skin, nullptr, &widget);
    host.mOpacity = 1.0;
    AppEngine::CSkinParser parser(&log);
    AppEngine::CSkinUIFactory factory(&log, parser, host);

    Containers::CNamedAttributes attributes;
    // start moves past the newline at the foot of the loop; a last line without one runs to the
    // end of the text.
    for (std::size_t start = 0; start < text.size();)
    {
        std::size_t line = text.find('\n', start);
        if (line == std::string::npos)
            line = text.size();
        const std::string entry = text.substr(start, line - start);
        const std::size_t equals = entry.find('=');
        // Splits at the first equals sign, so a=b=c sets a to b=c. Lines with no sign or with an
        // empty name are dropped.
        if (equals != std::string::npos && equals > 0)
            attributes.SetValue(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str());
        start = line + 1;
    }
    // Set after the input's lines, so that the id the watched names rely on does not depend on
    // them.
    attributes.SetValue("id", "w");
    AppEngine::CSkinModelFactory& models = factory.GetElementsHandler().GetModelFactory();
    for (const char* id : kWidgetInputIds)
        models.AddObjectIdList(id, nullptr);
    // These go in as one list separated by semicolons. They are not in kWidgetInputIds, so the
    // range check does not read them.
    models.AddObjectIdList("w.mouse_wheel_up;w.mouse_wheel_down;w.key_pressed.characters;w.key_released.characters",
                           nullptr);
    AppEngine::Detail::CSkinBuildState& state = factory.GetElementsHandler().GetBuildState();
    AppEngine::Detail::SetupWidgetEvents(state, widget, attributes);
    AppEngine::Detail::ReadParamControlAttributes(state, control, attributes, nullptr);
    // Checked before any input is sent, so a range broken by attributes alone is told apart from
    // one broken by a step.
    CheckWidgetInputRanges(skin.mModel, widget, control);

    // At most 256 steps run, and one to three bytes left over at the end are ignored.
    for (std::size_t at = 0; at + 4 <= steps.size() && at < 4 * 256; at += 4)
    {
        // Goes through unsigned char because plain char may be signed, which could make the
        // remainder below negative and miss its case.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(steps[at + i]); };
        CWidgetInputEvent event;
        switch (byte(0) % 7)
        {
        case 0:
            // x runs from -128000 to 127000 in steps of 1000, y from -128 to 127.
            event.mPosition = Core::C2DPoint(static_cast<signed char>(byte(1)) * 1000, static_cast<signed char>(byte(2)));
            widget.GetMouseTarget().OnMouseTrack(event);
            break;
        case 1:
            event.mButtons = byte(1);
            widget.GetMouseTarget().OnLeftButtonDown(event);
            break;
        case 2:
        {
            CWidgetInputEvent leave;
            widget.GetMouseTarget().OnMouseLeave(leave);
            break;
        }
        case 3:
            // The remainder keeps the sign, giving -7 to 7: byte 0x9C is -100 and yields -4.
            event.mSteps = static_cast<signed char>(byte(1)) % 8;
            widget.GetMouseTarget().OnMouseWheel(event);
            break;
        case 4:
        case 5:
            event.mKey = static_cast<GUI::Keys::EVirtualKey>(byte(1) % 41);
            // Byte 2 is the low half and byte 3 the high half: 0x41 and 0x01 give 0x0141. A low
            // byte of 0xFF means -1 whatever byte 3 holds. Byte 3 also sets the repeat count, in
            // this example 2.
            event.mCharacter = byte(2) == 0xFF ? -1 : byte(2) | (byte(3) << 8);
            event.mRepeats = 1 + byte(3) % 3;
            if (byte(0) % 7 == 4)
                widget.GetKeyboardTarget().OnKeyDown(event);
            else
                widget.GetKeyboardTarget().OnKeyUp(event);
            break;
        // Takes the one remainder left, 6. Byte 1 gives -8 to 7.9375 in sixteenths, and a zero
        // byte 2 multiplies that by 1e300, which is still finite. So 0x20 writes 2.0 or 2e300, and
        // the check after the step expects an opacity of at most 1 all the same.
        default:
        {
            // A script writes the settings that clamp what they are given, any number.
            const double value = (static_cast<signed char>(byte(1)) / 16.0) * (byte(2) == 0 ? 1e300 : 1.0);
            // The lookup asks for the writable interface, and an id that has no such object is
            // passed over.
            for (const char* id : {"w.opacity", "w.focus", "w.value"})
                if (auto* param = AppEngine::FindAppObject<DataModel::ICaptureParam>(skin.mModel.GetObjects(), id,
                                                                                       false))
                    param->SetValue(value);
            break;
        }
        }
        CheckWidgetInputRanges(skin.mModel, widget, control);
    }
    // Runs while the widget, control, timer and queue still exist.
    skin.Unload();
    return 0;
}
