#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/CCapture.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/Views/OpenGL/COpenGLWidgetBase.h"

#include <array>
#include <cstddef>

namespace Velmor::GUI::OpenGL
{

/** The rotation R(rx, ry, rz) (radians) the viewpoint applies, column-major. */
std::array<float, 16> RotationMatrix(double rx, double ry, double rz);
/** The angles (radians) whose RotationMatrix is m, itself a rotation. */
std::array<double, 3> RotationAngles(const std::array<float, 16>& m);

/** An OpenGL widget with a perspective camera and a viewpoint: the scene is scaled per axis,
    rotated, then moved. The left button turns it like a trackball, with Control (or the middle
    button as well) it pans, the wheel moves it in depth, the right button restores the default
    viewpoint; each such gesture is framed by the capture. [main thread] */
class COpenGLWidget : public COpenGLWidgetBase
{
public:
    COpenGLWidget();
    ~COpenGLWidget() override;

    void SetTx(float tx);
    void SetTy(float ty);
    void SetTz(float tz);
    float GetTx() const { return mT[0]; }
    float GetTy() const { return mT[1]; }
    float GetTz() const { return mT[2]; }
    /** Degrees. */
    void SetRx(float degrees);
    void SetRy(float degrees);
    void SetRz(float degrees);
    float GetRx() const;
    float GetRy() const;
    float GetRz() const;
    Core::CEventProvider& GetTxChangedEvent() { return mEvents[0]; }
    Core::CEventProvider& GetTyChangedEvent() { return mEvents[1]; }
    Core::CEventProvider& GetTzChangedEvent() { return mEvents[2]; }
    Core::CEventProvider& GetRxChangedEvent() { return mEvents[3]; }
    Core::CEventProvider& GetRyChangedEvent() { return mEvents[4]; }
    Core::CEventProvider& GetRzChangedEvent() { return mEvents[5]; }

    void SetXRatio(float ratio);
    void SetYRatio(float ratio);
    void SetZRatio(float ratio);
    float GetXRatio() const { return mRatios[0]; }
    float GetYRatio() const { return mRatios[1]; }
    float GetZRatio() const { return mRatios[2]; }

    void SetDefaultTx(float tx) { mDefaultT[0] = tx; }
    void SetDefaultTy(float ty) { mDefaultT[1] = ty; }
    void SetDefaultTz(float tz) { mDefaultT[2] = tz; }
    /** Degrees. */
    void SetDefaultRx(float degrees);
    void SetDefaultRy(float degrees);
    void SetDefaultRz(float degrees);
    /** Back to the defaults; raises all six events. */
    void ResetViewpoint();

    Core::ICapture* GetCapture() { return &mCapture; }
    IMouseTarget* GetMouseTarget() override { return &mMouseTarget; }

protected:
    void InitGL() override;
    void RenderGL() override;
    /** A fixed test scene: a pyramid and a cube. */
    virtual void DrawScene();

private:
    class CMouseTarget : public GUI::CMouseTarget
    {
    public:
        explicit CMouseTarget(COpenGLWidget& widget) : mWidget(widget) {}
        void OnLeftButtonDown(IMouseEvent& event) override;
        void OnLeftButtonUp(IMouseEvent& event) override;
        void OnRightButtonDown(IMouseEvent& event) override;
        bool OnMouseMove(IMouseEvent& event) override;
        void OnMouseWheel(IMouseWheelEvent& event) override;

    private:
        COpenGLWidget& mWidget;
        bool mDragging = false;
        Core::C2DPoint mLast;
    };

    void SetComponent(int index, float value);
    void SetRatio(std::size_t index, float ratio);
    /** Leaves the context current when it answers true. */
    bool MakeCurrentAndReadCamera(int viewport[4], double projection[16]);
    void Pan(Core::C2DPoint from, Core::C2DPoint to);
    void Rotate(Core::C2DPoint from, Core::C2DPoint to);

    std::array<float, 3> mT{};
    std::array<float, 3> mDefaultT{};
    std::array<float, 3> mRatios{1.0f, 1.0f, 1.0f};
    std::array<float, 3> mR{};
    std::array<float, 3> mDefaultR{};
    CMouseTarget mMouseTarget{*this};
    std::array<Core::CEventProvider, 6> mEvents;
    Core::CCapture mCapture;
};

} // namespace Velmor::GUI::OpenGL
