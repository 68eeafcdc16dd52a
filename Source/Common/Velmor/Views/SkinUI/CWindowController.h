#pragma once

#include "Velmor/Views/SkinUI/CWidgetOpenList.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Commands/TCommand.h"

namespace Velmor::GUI::Widgets
{
class CGenericWindow;
}

namespace Velmor::AppEngine
{

class CSkinModelFactory;

/** The show, modal and position state of a skin's window, kept while its native window comes and
    goes. The native window is made at the first show after the controller is opened; its content
    opens with it (the open list). Owned by the skin model, which disconnects it when the skin
    unloads. [main thread] */
class CWindowController final : public Core::IDisconnect
{
public:
    /** A position of this value or more is unset: the window is centred on that axis. */
    static constexpr double kUnsetPosition = 9007199254740992.0;

    explicit CWindowController(GUI::Widgets::CGenericWindow& window);
    ~CWindowController() override;
    CWindowController(const CWindowController&) = delete;
    CWindowController& operator=(const CWindowController&) = delete;

    void Disconnect() override;

    void SetVisible(bool show);
    bool IsVisible() const;
    void SetModal(bool modal);
    bool IsModal() const { return mModal; }
    void SetHPosition(double x);
    double GetHPosition() const { return mHPosition; }
    void SetVPosition(double y);
    double GetVPosition() const { return mVPosition; }
    void SetOpacity(double opacity);
    double GetOpacity() const;
    void SetResetPositionOnClose(bool reset) { mResetPositionOnClose = reset; }

    /** Places a created, shown window of an opened controller; false otherwise. */
    bool ApplyPosition();
    /** The opening command: answers whether the native window exists. */
    bool OnWindowOpened();

    CWidgetOpenList& GetOpenList() { return mOpenList; }
    GUI::Widgets::CGenericWindow* GetWindow() const { return mWindow; }
    Core::CEventProvider& GetHPositionEvent() { return mHPositionEvent; }
    Core::CEventProvider& GetVPositionEvent() { return mVPositionEvent; }
    Core::CEventProvider& GetVisibleEvent() { return mVisibleEvent; }

private:
    void OnWindowDestroyed();
    void OnWindowShowChanged();
    void OnWindowMoved();
    void Position();
    void ForgetPositions();
    void StorePosition(double& stored, double value, Core::CEventProvider& event);

    CWidgetOpenList mOpenList;
    bool mResetPositionOnClose = false;
    Core::CEventProvider mHPositionEvent;
    Core::CEventProvider mVPositionEvent;
    Core::CEventProvider mVisibleEvent;
    bool mModal = false;
    GUI::Widgets::CGenericWindow* mWindow;
    Core::TCommand<CWindowController> mDestroyedCommand;
    Core::TCommand<CWindowController> mShowCommand;
    Core::TCommand<CWindowController> mMovedCommand;
    bool mOpened = false;
    double mHPosition = kUnsetPosition;
    double mVPosition = kUnsetPosition;
    bool mPositioned = false;
    bool mNotify = true;
};

/** A skin window's model objects under "<id>.", in this order: "focus", "opacity", "visible",
    "modal", "title", "h_position" and "v_position", each only when the skin requires it. After a
    refused one (or unreadable info attributes) the later ones are not published, except that
    "v_position" is tried whatever "h_position" answered. Positions are integers ranging over
    every value a window may read, the unset 2^53 and negative screen coordinates included.
    Answers false when the model refuses one. */
bool PublishWindowObjects(CWindowController& controller, const Containers::IConstNamedAttributes& attributes,
                          CSkinModelFactory& models);

} // namespace Velmor::AppEngine
