#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Views/GUIWidgets/TWidgetStateValue.h"

#include <cstdint>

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
class CPushableWidgetState final : public TWidgetStateValue<PushableWidget::EStateValue>
{
public:
    explicit CPushableWidgetState(GUI::CLightWidget& widget);

    void SetPushed(bool pushed);
    bool IsPushed() const { return mPushed; }
    Core::IEventProvider& GetPushedChangedEvent() { return mPushedChanged; }

protected:
    PushableWidget::EStateValue Compute() override;

private:
    bool mPushed = false;
    Core::CEventProvider mPushedChanged;
};

} // namespace Velmor::DataModel::GUIWidgets
