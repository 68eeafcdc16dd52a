#pragma once

namespace Velmor::Core
{
class IEventProvider;
}
namespace Velmor::DataModel::Objects
{
class IConstAction;
}
namespace Velmor::Graphics
{
class I2DGraphics;
}
namespace Velmor::GUI
{
class CLightWidget;
class CWidget;
} // namespace Velmor::GUI

namespace Velmor::AppEngine
{

class ISkinUI;

/** A widget that hosts one loaded skin; the loader and the root element configure it through
    this. [main thread] */
class ISkinWidget
{
public:
    virtual ~ISkinWidget() = default;
    /** The native widget; null for a skin shown as a light widget. */
    virtual GUI::CWidget* GetWidget() = 0;
    /** The skin's root light widget; null when the skin has none. */
    virtual GUI::CLightWidget* GetLightWidget() = 0;
    virtual ISkinUI& GetSkinUI() = 0;
    virtual void SetName(const char* name) = 0;
    virtual void SetAuthor(const char* author) = 0;
    virtual void SetComment(const char* comment) = 0;
    virtual void SetLanguageVersion(const char* version) = 0;
    virtual void SetEngineVersion(const char* version) = 0;
    virtual void SetShowInfo(bool show) = 0;
    virtual void SetShowWarnings(bool show) = 0;
    virtual void SetRefreshPriority(int priority) = 0;
    virtual bool IsLoaded() const = 0;
    virtual Core::IEventProvider& GetLoadedChangedEvent() = 0;
    /** What the skin's root draws behind its content; owned from now on. */
    virtual void SetBackground(Graphics::I2DGraphics* drawer) = 0;
    virtual void SetOpacity(double opacity) = 0;
    virtual double GetOpacity() const = 0;
    /** Replaces the action run on a right click (null: the default behaviour); owned when asked. */
    virtual void SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned) = 0;
    /** The same, never owned: the model's action, connected at the link stage. */
    virtual void ConnectRightClickAction(const DataModel::Objects::IConstAction* action) = 0;
    virtual const DataModel::Objects::IConstAction* GetRightClickAction() const = 0;
    /** Whether a right click runs something when the skin names no action (its owner's default). */
    virtual bool HasDefaultRightClickAction() const { return false; }
};

} // namespace Velmor::AppEngine
