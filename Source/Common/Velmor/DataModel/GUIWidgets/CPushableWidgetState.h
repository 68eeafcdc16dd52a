#pragma once

#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/IUpdate.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/Core/TValue.h"

#include <cstdint>

namespace Velmor::GUI
{
class CLightWidget;
}

namespace Velmor::DataModel::GUIWidgets
{

namespace PushableWidget
{
/** Also the index of the state's image in a widget's catalogs. */
enum EStateValue : std::int32_t
{
    kDisabled = 0,
    kNormal = 1,
    kFocus = 2,
    kHover = 3,
    kPushed = 4,
};
inline constexpr int kStatesCount = 5;
} // namespace PushableWidget

/** The visual state of an interactive widget: follows the light widget's own state and adds the
    pushed flag that the user controls set while a button or key holds the widget. */
class CPushableWidgetState : public Core::IUpdate,
                             public Core::TValue<PushableWidget::EStateValue, Core::CEventProvider>
{
public:
    explicit CPushableWidgetState(GUI::CLightWidget& widget);
    ~CPushableWidgetState() override;
    CPushableWidgetState(const CPushableWidgetState&) = delete;
    CPushableWidgetState& operator=(const CPushableWidgetState&) = delete;

    void Update() override;

    void SetPushed(bool pushed);
    bool IsPushed() const { return mPushed; }
    Core::IEventProvider& GetPushedChangedEvent() { return mPushedChanged; }

private:
    Core::TCommand<CPushableWidgetState> mUpdateCommand{this, &CPushableWidgetState::Update};
    GUI::CLightWidget& mWidget;
    bool mPushed = false;
    Core::CEventProvider mPushedChanged;
};

} // namespace Velmor::DataModel::GUIWidgets
