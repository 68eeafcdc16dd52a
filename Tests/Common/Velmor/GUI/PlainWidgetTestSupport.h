/*
 * Gives GUI tests a widget whose painting and mouse input can both be checked: drawing fills its
 * whole area with the colour given at construction, and left presses are kept in the order they
 * arrive.
 */
#pragma once

#include "Velmor/GUI/CWidget.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"

#include <cstdint>
#include <vector>

namespace Velmor::GUI::TestWidgets
{

/** A widget filled with one colour that records the presses it gets. */
class CPlainWidget : public CWidget, public CMouseTarget
{
public:
    explicit CPlainWidget(std::uint32_t argb) : mColor(argb) {}
    IMouseTarget* GetMouseTarget() override { return this; }
    void OnLeftButtonDown(IMouseEvent& event) override { presses.push_back(event.GetPosition()); }
    void OnDraw(Graphics::IDrawSurface& surface) override
    {
        // Bits 16 to 23 are red, and the bits above them are ignored: 0xFF8000 gives 1.0, 128/255
        // (about 0.502) and 0.0.
        surface.GetSource().SetRGB(((mColor >> 16) & 255) / 255.0, ((mColor >> 8) & 255) / 255.0, (mColor & 255) / 255.0);
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0, 0, GetSize().width, GetSize().height);
        surface.FillPath();
    }
    std::vector<Core::C2DPoint> presses;

private:
    std::uint32_t mColor;
};

} // namespace Velmor::GUI::TestWidgets
