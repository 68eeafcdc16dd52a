#pragma once

#include "Velmor/Views/GUIWidgets/TWidgetStateValue.h"

#include <cstdint>

namespace Velmor::DataModel::GUIWidgets
{

namespace InactiveWidget
{
/** Also the index of the state's image. */
enum EStateValue : std::int32_t
{
    kInactive = 0,
    kActive = 1,
};
inline constexpr int kStatesCount = 2;
} // namespace InactiveWidget

/** The state of a passive widget (a meter): only whether its light widget is enabled. */
class CInactiveWidgetState final : public TWidgetStateValue<InactiveWidget::EStateValue>
{
public:
    explicit CInactiveWidgetState(GUI::CLightWidget& widget) : TWidgetStateValue(widget, InactiveWidget::kActive)
    {
        Update();
    }

protected:
    InactiveWidget::EStateValue Compute() override
    {
        return GetWidget().IsEnabled() ? InactiveWidget::kActive : InactiveWidget::kInactive;
    }
};

} // namespace Velmor::DataModel::GUIWidgets
