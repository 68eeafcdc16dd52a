#pragma once

#include "Velmor/Core/TIReturnCommand.h"

namespace Velmor::AppEngine
{

/** Where the commands that open a skin's widgets wait until the skin opens. [main thread] */
class ISkinWidgetOpenList
{
public:
    virtual ~ISkinWidgetOpenList() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    /** Owned from now on; it answers whether it opened what it opens. */
    virtual void AddCommand(Core::TIReturnCommand<bool>* command) = 0;
};

} // namespace Velmor::AppEngine
