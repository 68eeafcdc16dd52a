#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IUpdate.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

/** A visual state computed from a light widget and recomputed whenever the widget's own state
    changes; the event is raised only on a real change. A derived constructor runs Update once. */
template <class TState>
class TWidgetStateValue : public Core::IUpdate, public Core::TValue<TState, Core::CEventProvider>
{
public:
    TWidgetStateValue(const TWidgetStateValue&) = delete;
    TWidgetStateValue& operator=(const TWidgetStateValue&) = delete;

    void Update() override { this->SetValue(Compute()); }

protected:
    /** Starts at the idle state, so that a first computed idle state raises nothing. */
    TWidgetStateValue(GUI::CLightWidget& widget, TState idle) : mWidget(widget)
    {
        this->SetValue(idle);
        mWidget.GetStateChangedEvent().AddListener(mUpdateCommand);
    }
    ~TWidgetStateValue() override { mWidget.GetStateChangedEvent().PurgeListener(&mUpdateCommand); }

    virtual TState Compute() = 0;
    GUI::CLightWidget& GetWidget() { return mWidget; }

private:
    Core::TCommand<TWidgetStateValue> mUpdateCommand{this, &TWidgetStateValue::Update};
    GUI::CLightWidget& mWidget;
};

} // namespace Velmor::DataModel::GUIWidgets
