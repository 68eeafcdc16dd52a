#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/GUIBackendFwd.h"

#include <cstdint>

namespace Velmor::Core
{
class ICapture;
}


namespace Velmor::DataModel::GUIWidgets
{

/** The wheel's notches on one control as gestures: notches that follow each other within
    kQuietMs make one gesture (one undo step, one edit for the host), which ends kQuietMs after
    the last notch, when End is called (another gesture of the control begins) or with this
    object. Without a run loop every notch is a gesture of its own. [main thread] */
class CWheelGesture
{
public:
    static constexpr int kQuietMs = 500;

    /** The capture is not owned and must outlive this object. */
    explicit CWheelGesture(Core::ICapture& capture) : mCapture(capture) {}
    ~CWheelGesture() { End(); }
    CWheelGesture(const CWheelGesture&) = delete;
    CWheelGesture& operator=(const CWheelGesture&) = delete;

    /** Before a notch's write: the gesture begins, or goes on. */
    void BeginNotch();
    /** After it: the gesture ends kQuietMs after the last notch. */
    void EndNotch();
    void End();
    bool IsOpen() const { return mOpen; }

private:
    void StopTimer();

    Core::ICapture& mCapture;
    GUI::CGUIRunLoop* mLoop = nullptr;
    int mTimer = 0;
    bool mOpen = false;
    Core::TCommand<CWheelGesture> mQuiet{this, &CWheelGesture::End};
};

} // namespace Velmor::DataModel::GUIWidgets
