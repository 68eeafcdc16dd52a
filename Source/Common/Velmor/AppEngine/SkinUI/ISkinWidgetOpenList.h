#pragma once

namespace Velmor::AppEngine
{

/** Where the commands that open a skin's widgets wait until the skin opens. [main thread] */
class ISkinWidgetOpenList
{
public:
    virtual ~ISkinWidgetOpenList() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
};

} // namespace Velmor::AppEngine
