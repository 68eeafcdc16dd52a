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
class CInactiveWidgetState : public Core::IUpdate,
                             public Core::TValue<InactiveWidget::EStateValue, Core::CEventProvider>
{
public:
    explicit CInactiveWidgetState(GUI::CLightWidget& widget);
    ~CInactiveWidgetState() override;
    CInactiveWidgetState(const CInactiveWidgetState&) = delete;
    CInactiveWidgetState& operator=(const CInactiveWidgetState&) = delete;

    void Update() override;

private:
    Core::TCommand<CInactiveWidgetState> mUpdateCommand{this, &CInactiveWidgetState::Update};
    GUI::CLightWidget& mWidget;
};

} // namespace Velmor::DataModel::GUIWidgets
