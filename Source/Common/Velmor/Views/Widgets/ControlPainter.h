#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmor::Graphics
{
class IDrawSurface;
}

namespace Velmor::GUI
{
class CMenuBase;
}

namespace Velmor::GUI::Widgets
{

class CTextEditBox;

/** Draws the toolkit's own controls, the same on every backend, in the system colours. */
namespace ControlPainter
{
void PaintWindowBackground(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect);
void PaintButton(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const char* title, bool pressed,
                 bool isDefault, bool enabled);
void PaintCheckBox(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const char* title, bool checked);
void PaintPopupList(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const char* selected);
void PaintTextField(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const CTextEditBox& box,
                    bool focused);
/** A text field's own colours (0xRRGGBB) and whether it has a frame. */
struct STextFieldLook
{
    std::uint32_t text = 0;
    std::uint32_t field = 0xFFFFFF;
    bool bordered = true;
};
void PaintTextField(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const CTextEditBox& box,
                    bool focused, const STextFieldLook& look);
/** The character boundary of the field's text nearest to x, as PaintTextField lays it out in the
    rectangle. */
std::size_t GetTextFieldOffset(const Core::C2DRectangle& rect, const CTextEditBox& box, double x);
/** The width a menu needs to show every item whole, between the two bounds (at the larger one
    long titles are elided). */
int GetMenuWidth(const CMenuBase& menu, int minWidth, int maxWidth);
/** An item's title as a menu of the width shows it: whole, or with its middle elided ("…")
    where it is wider than the room. */
std::string GetMenuItemText(const std::string& title, int menuWidth);
/** The menu's items one under another, the highlighted one (-1: none) marked; titles wider
    than the menu elided in the middle. */
void PaintMenu(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const CMenuBase& menu, int highlighted);
/** The height of a tab view's row of tabs, and where each tab lies in it. */
constexpr int kTabHeight = 26;
std::vector<Core::C2DRectangle> GetTabRects(const Core::C2DRectangle& rect, const std::vector<std::string>& titles);
void PaintTabs(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const std::vector<std::string>& titles,
               int selected);
/** The width of a scroll bar. */
constexpr int kScrollBarWidth = 14;
/** A vertical scroll bar for content of the height seen from the offset. */
void PaintScrollBar(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, double contentHeight,
                    double offset);
/** Where the thumb of such a bar lies along it: its start and length (0 when nothing scrolls). */
void GetScrollThumb(double length, double contentLength, double offset, double& start, double& thumb);
/** The same bar lying horizontally. */
void PaintHorizontalScrollBar(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, double contentWidth,
                              double offset);
/** Rows of a list from the first shown, the selected one (-1: none) marked. */
void PaintList(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const std::vector<std::string>& rows,
               int selected, int first);
constexpr int kListRowHeight = 22;
/** One line of text on the window background, bold for headlines. */
void PaintLabel(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const char* text, bool bold);
/** The width of a text in the controls' font. */
double MeasureText(Graphics::IDrawSurface& surface, const char* text);
void PaintTooltip(Graphics::IDrawSurface& surface, const Core::C2DRectangle& rect, const char* text);
/** The height of one menu item. */
constexpr int kMenuItemHeight = 22;
constexpr int kMenuSeparatorHeight = 9;
} // namespace ControlPainter

} // namespace Velmor::GUI::Widgets
