#pragma once

#include "Velmor/Core/Commands/TIReturnCommand.h"
#include "Velmor/GUI/ISystemObject.h"

namespace Velmor::AppEngine
{

/** Creates a native child object (a window, a tooltip, a pop-up menu) inside its parent when the
    parent opens. Owns neither; without either it answers false. P is GUI::ILightWidget,
    GUI::IWidget or GUI::IWindow. [main thread] */
template <class P>
class TOpenWindowCommand final : public Core::TIReturnCommand<bool>
{
public:
    TOpenWindowCommand(GUI::IChildCreate* object, P* parent) : mObject(object), mParent(parent) {}

    bool Execute() override { return mObject != nullptr && mParent != nullptr && mObject->Create(*mParent); }

private:
    GUI::IChildCreate* mObject;
    P* mParent;
};

} // namespace Velmor::AppEngine
