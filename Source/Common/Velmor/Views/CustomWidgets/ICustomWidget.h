#pragma once

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{

class IAppGuiConnect;
class ICustomGraphics;
class ICustomKeyboardHandler;
class ICustomMouseHandler;

/** A widget of a product's own skin element. The graphics and handlers are asked for anew at
    every use and never kept, so they may change at any time; they belong to the widget. */
class ICustomWidget
{
public:
    /** Null allowed; answers the previous log. */
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    /** Looks up the model objects it needs and connects to them. */
    virtual bool ConnectToModel(IAppGuiConnect& connect) = 0;
    virtual void DisconnectFromModel() = 0;
    virtual ICustomGraphics* GetGraphics() = 0;
    virtual ICustomKeyboardHandler* GetKeyboardHandler() = 0;
    virtual ICustomMouseHandler* GetMouseHandler() = 0;
    virtual ~ICustomWidget() = default;
};

} // namespace Velmor::AppEngine
