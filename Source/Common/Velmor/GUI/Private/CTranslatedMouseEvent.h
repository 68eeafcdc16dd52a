#pragma once

#include "Velmor/Core/Geometry/C2DVector.h"
#include "Velmor/GUI/IEvent.h"

namespace Velmor::GUI::Private
{

/** A mouse event handed to a light widget in its own coordinates: the source's answers with the
    offset added to the position. Built on the stack for one call; the source outlives it. */
class CTranslatedMouseEvent final : public IMouseEvent
{
public:
    explicit CTranslatedMouseEvent(IMouseEvent& source) : mSource(source) {}

    INativeEvent& GetNativeEvent() override { return mSource.GetNativeEvent(); }
    Core::C2DPoint GetPosition() const override
    {
        Core::C2DPoint position = mSource.GetPosition();
        position.x += offset.dx;
        position.y += offset.dy;
        return position;
    }
    bool IsKeyDown(EModifierKey key) const override { return mSource.IsKeyDown(key); }
    bool IsButtonDown(std::int32_t button) const override { return mSource.IsButtonDown(button); }
    bool IsAnyButtonDown() const override { return mSource.IsAnyButtonDown(); }

    Core::C2DVector offset;

private:
    IMouseEvent& mSource;
};

} // namespace Velmor::GUI::Private
