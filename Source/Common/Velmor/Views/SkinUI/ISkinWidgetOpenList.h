#pragma once

#include <functional>

namespace Velmor::AppEngine
{

/** Where the commands that open a skin's widgets wait until the skin opens. [main thread] */
class ISkinWidgetOpenList
{
public:
    virtual ~ISkinWidgetOpenList() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    /** Appended; run when the list opens its entries, again at each later opening while it
        answers false. */
    virtual void AddCommand(std::function<bool()> opener) = 0;
};

} // namespace Velmor::AppEngine
