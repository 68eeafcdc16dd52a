#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/Graphics/Drawing/I2DGraphics.h"

namespace Velmor::Graphics
{

/** The base of every drawer: a size that is never negative, its change event and the redraw
    event. No opacity unless a drawer adds one. [main thread] */
class C2DGraphicsBase : public virtual I2DGraphics
{
public:
    C2DGraphicsBase() = default;
    C2DGraphicsBase(const C2DGraphicsBase&) = delete;
    C2DGraphicsBase& operator=(const C2DGraphicsBase&) = delete;

    bool SetOpacity(double) override { return false; }
    Core::TArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return mRedrawEvent; }
    Core::C2DSize GetSize() const override { return mSize; }
    Core::IEventProvider& GetSizeChangedEvent() override { return mSizeEvent; }
    /** Stores the size, negative sides as 0, and notifies when the given size differed. */
    void SetSize(const Core::C2DSize& size) override;

protected:
    /** Asks the host to draw the whole area again. */
    void RedrawAll();

    Core::C2DSize mSize;
    Core::CEventProvider mSizeEvent;
    Core::TArgEventProvider<const Core::C2DRectangle&> mRedrawEvent;
};

/** Draws nothing; hit-testable over its area when asked to be. */
class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
    C2DEmptyGraphics(bool transparent = true, bool hitTestable = false)
        : mTransparent(transparent), mHitTestable(hitTestable)
    {
    }
    void Draw(IDrawSurface&) override {}
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return true; }
    bool IsTransparent() override { return mTransparent; }
    void SetTransparent(bool transparent) { mTransparent = transparent; }
    void SetHitTestable(bool hitTestable) { mHitTestable = hitTestable; }

private:
    bool mTransparent;
    bool mHitTestable;
};

/** An RGB byte triple and a pen style (0 solid ... 4 dash-dot-dot, drawn solid). */
struct SPen
{
    uint8_t r = 255, g = 255, b = 255;
    uint32_t style = 0;
};

/** A one-pixel rectangle frame. */
class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return false; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }
    void SetColor(uint8_t r, uint8_t g, uint8_t b);

private:
    SPen mPen;
    double mOpacity = 1.0;
};

/** A filled area of one colour. */
class CColorDrawer : public C2DGraphicsBase
{
public:
    CColorDrawer(uint8_t r, uint8_t g, uint8_t b, bool hitTestable) : mR(r), mG(g), mB(b), mHitTestable(hitTestable) {}
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return mHitTestable; }
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return false; }

private:
    uint8_t mR, mG, mB;
    bool mHitTestable;
    double mOpacity = 1.0;
};

} // namespace Velmor::Graphics
