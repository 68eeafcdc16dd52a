/*
 * Draws the standard controls on a drawing surface with mostly fixed colours and a 13-unit font,
 * and answers the geometry questions that go with them. The painters share the surface's one
 * current path: they clear it, build a shape, set the colour and then fill or stroke, leaving
 * colour, font and line width changed unless they restore the state. Measuring without a surface
 * uses the same font objects as painting, so computed widths match what is drawn. PaintTabs and
 * PaintMenu lay themselves out with the public geometry functions, while GetTextFieldOffset
 * repeats the inset of PaintTextField.
 */
#include "Velmor/Views/Widgets/ControlPainter.h"

#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Views/Widgets/CTextEditBox.h"
#include "Velmor/Graphics/Fonts/CFont.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Velmor::GUI::Widgets::ControlPainter
{

namespace
{
using Graphics::IDrawSurface;

// Also sets the font's whole-number size and the baseline offset in Text, so changing it moves all
// three together.
constexpr double kFontSize = 13.0;

void SetColor(IDrawSurface& surface, std::uint32_t rgb)
{
    // The colour is packed as 0xRRGGBB: 0x2F6FD6 splits into 47, 111 and 214, each divided by 255.
    surface.GetSource().SetRGB(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void FillRect(IDrawSurface& surface, double x, double y, double w, double h, std::uint32_t rgb)
{
    SetColor(surface, rgb);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(x, y, w, h);
    surface.FillPath();
}

void StrokeRect(IDrawSurface& surface, double x, double y, double w, double h, std::uint32_t rgb)
{
    SetColor(surface, rgb);
    surface.GetSettings().SetLineWidth(1.0);
    surface.GetPath().Clear();
    // A line one unit wide is centred on its path, so the half-unit inset puts it on whole pixels:
    // x 10 and width 20 run from 10.5 to 29.5 and cover columns 10 to 29, inside the rectangle.
    surface.GetPath().Rectangle(x + 0.5, y + 0.5, w - 1.0, h - 1.0);
    surface.StrokePath();
}

// Builds the path only; the caller sets the colour and fills or strokes. The four corner arcs run
// clockwise from the top right, joined by the straight sides, and Close adds the top edge.
void RoundedRect(IDrawSurface& surface, double x, double y, double w, double h, double r)
{
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    path.NewSubPath();
    // The path takes angles in degrees.
    path.Arc(x + w - r, y + r, r, -90, 0);
    path.Arc(x + w - r, y + h - r, r, 0, 90);
    path.Arc(x + r, y + h - r, r, 90, 180);
    path.Arc(x + r, y + r, r, 180, 270);
    path.Close();
}

/** The controls' fonts, made once: font objects of the graphics layer rather than cairo's toy
    faces, whose patterns cairo 1.16 loses. */
const Graphics::CFont& GetControlFont(bool bold)
{
    static const auto make = [](int weight) {
        auto* made = new Graphics::CFont();
        made->GetDescription().SetFace("DejaVu Sans");
        made->GetDescription().SetSize(static_cast<int>(kFontSize), 1);
        made->GetDescription().SetWeight(weight);
        return made;
    };
    // Made on the first call and kept for the whole run, so pointers handed to a surface stay
    // valid even during shutdown.
    static const Graphics::CFont* regular = make(400);
    static const Graphics::CFont* heavy = make(700);
    return bold ? *heavy : *regular;
}

void SelectFont(IDrawSurface& surface, bool bold = false)
{
    // Has to run before TextWidth or Text, which use whatever font the surface holds.
    surface.GetFont().SelectFont(&GetControlFont(bold));
}

double TextWidth(IDrawSurface& surface, const std::string& text)
{
    double width = 0;
    double height = 0;
    surface.GetFont().GetTextSize(text.c_str(), Graphics::kTextAsTypographicLine, width, height);
    return width;
}

/** Text on the line through the rectangle's middle, from x. */
void Text(IDrawSurface& surface, double x, const Core::C2DRectangle& rect, const char* text, std::uint32_t rgb)
{
    SetColor(surface, rgb);
    surface.GetPath().Clear();
    // The baseline sits 0.36 of the font size (4.68) below the middle, which centres the letters
    // by eye. In a rectangle at y 0 and 24 high it lies at 16.68.
    surface.GetPath().MoveTo(x, rect.GetY() + rect.GetHeight() / 2.0 + kFontSize * 0.36);
    surface.WriteText(text != nullptr ? text : "");
}

// These are functions and not constants so that the system colours are asked for again at each
// painting.
std::uint32_t TextColor() { return GetSystemColor(0); }
std::uint32_t FieldColor() { return GetSystemColor(1); }
std::uint32_t WindowColor() { return GetSystemColor(2); }
constexpr std::uint32_t kBorder = 0x9A9A9A;
constexpr std::uint32_t kAccent = 0x2F6FD6;
constexpr std::uint32_t kDisabledText = 0x9A9A9A;
} // namespace

void PaintWindowBackground(IDrawSurface& surface, const Core::C2DRectangle& rect)
{
    FillRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), WindowColor());
}

void PaintButton(IDrawSurface& surface, const Core::C2DRectangle& rect, const char* title, bool pressed, bool isDefault,
                 bool enabled)
{
    // The same half-unit inset as in StrokeRect, so the border falls on whole pixels.
    const double x = rect.GetX() + 0.5;
    const double y = rect.GetY() + 0.5;
    RoundedRect(surface, x, y, rect.GetWidth() - 1.0, rect.GetHeight() - 1.0, 4.0);
    // Pressed wins over default for the fill, and the title follows suit: it turns white only on
    // the accent fill. Being disabled changes the title's colour alone.
    SetColor(surface, pressed ? 0xD0D0D0 : isDefault ? kAccent : 0xFAFAFA);
    surface.FillPath();
    // The outline is built a second time so that the stroke does not depend on the path outliving
    // FillPath.
    RoundedRect(surface, x, y, rect.GetWidth() - 1.0, rect.GetHeight() - 1.0, 4.0);
    SetColor(surface, isDefault ? 0x1F4FA0 : kBorder);
    surface.GetSettings().SetLineWidth(1.0);
    surface.StrokePath();
    SelectFont(surface);
    const std::string text = title != nullptr ? title : "";
    const double width = TextWidth(surface, text);
    // A title 60 wide in a button 100 wide starts 20 in. A wider one starts left of the button, as
    // nothing is clipped here.
    Text(surface, rect.GetX() + (rect.GetWidth() - width) / 2.0, rect, text.c_str(),
         !enabled ? kDisabledText : isDefault && !pressed ? 0xFFFFFF : TextColor());
}

void PaintCheckBox(IDrawSurface& surface, const Core::C2DRectangle& rect, const char* title, bool checked)
{
    // The box is at most 16 high and shrinks with a lower rectangle; in one 20 high it is centred
    // with 2 above and below.
    const double side = std::min(16, rect.GetHeight());
    const double top = rect.GetY() + (rect.GetHeight() - side) / 2.0;
    RoundedRect(surface, rect.GetX() + 0.5, top + 0.5, side - 1.0, side - 1.0, 3.0);
    SetColor(surface, checked ? kAccent : FieldColor());
    surface.FillPath();
    RoundedRect(surface, rect.GetX() + 0.5, top + 0.5, side - 1.0, side - 1.0, 3.0);
    SetColor(surface, checked ? 0x1F4FA0 : kBorder);
    surface.GetSettings().SetLineWidth(1.0);
    surface.StrokePath();
    if (checked)
    {
        Graphics::IDrawPath& path = surface.GetPath();
        path.Clear();
        // The tick's corners are fractions of the side, so it scales with the box: for 16 they lie
        // at 4 and 8.32, 6.88 and 11.52, 12.16 and 4.8.
        path.MoveTo(rect.GetX() + side * 0.25, top + side * 0.52);
        path.LineTo(rect.GetX() + side * 0.43, top + side * 0.72);
        path.LineTo(rect.GetX() + side * 0.76, top + side * 0.30);
        SetColor(surface, 0xFFFFFF);
        surface.GetSettings().SetLineWidth(2.0);
        surface.StrokePath();
    }
    SelectFont(surface);
    Text(surface, rect.GetX() + side + 6.0, rect, title, TextColor());
}

void PaintPopupList(IDrawSurface& surface, const Core::C2DRectangle& rect, const char* selected)
{
    // The empty title leaves just the button's frame, because the selected text is set from the
    // left and not centred.
    PaintButton(surface, rect, "", false, false, true);
    SelectFont(surface);
    Text(surface, rect.GetX() + 8.0, rect, selected, TextColor());
    // The two small arrows of a list that pops up.
    const double ax = rect.GetX() + rect.GetWidth() - 14.0;
    const double ay = rect.GetY() + rect.GetHeight() / 2.0;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    // Two open strokes in one path, mirrored about the middle line, with their tips 6 above and 6
    // below it.
    path.MoveTo(ax - 4, ay - 2);
    path.LineTo(ax, ay - 6);
    path.LineTo(ax + 4, ay - 2);
    path.MoveTo(ax - 4, ay + 2);
    path.LineTo(ax, ay + 6);
    path.LineTo(ax + 4, ay + 2);
    SetColor(surface, TextColor());
    surface.GetSettings().SetLineWidth(1.5);
    surface.StrokePath();
}

void PaintTextField(IDrawSurface& surface, const Core::C2DRectangle& rect, const CTextEditBox& box, bool focused)
{
    PaintTextField(surface, rect, box, focused, STextFieldLook{TextColor(), FieldColor(), true});
}

void PaintTextField(IDrawSurface& surface, const Core::C2DRectangle& rect, const CTextEditBox& box, bool focused,
                    const STextFieldLook& look)
{
    FillRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), look.field);
    if (look.bordered)
        StrokeRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), focused ? kAccent : kBorder);
    // The font comes first since the selection's ends are measured next with the surface's current
    // font.
    SelectFont(surface);
    const std::string& text = box.GetText();
    const double left = rect.GetX() + 5.0;
    // Both ends are found by measuring the text before them: with 1 to 3 selected in "hello", "h"
    // and "hel" are measured. The offsets are character boundaries, so no prefix ends inside a
    // character.
    const double start = TextWidth(surface, text.substr(0, box.GetSelectionStart()));
    const double end = TextWidth(surface, text.substr(0, box.GetSelectionEnd()));
    // Saved so that RestoreState below can lift the clip; without the pair, later painting would
    // stay confined to this field. The clip keeps long text inside the border.
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(rect.GetX() + 1, rect.GetY() + 1, rect.GetWidth() - 2, rect.GetHeight() - 2);
    surface.ClipWithPath();
    // Painted before the text, which would otherwise be covered. Without the focus neither
    // selection nor caret shows.
    if (focused && end > start)
        FillRect(surface, left + start, rect.GetY() + 3, end - start, rect.GetHeight() - 6, 0xB3D1FF);
    Text(surface, left, rect, text.c_str(), look.text);
    if (focused && end <= start)
    {
        // Rounded down plus a half, so the one-unit line fills a single pixel column: 47.3 becomes
        // 47.5.
        const double caret = std::floor(left + TextWidth(surface, text.substr(0, box.GetCaret()))) + 0.5;
        SetColor(surface, look.text);
        surface.GetSettings().SetLineWidth(1.0);
        surface.GetPath().Clear();
        surface.GetPath().MoveTo(caret, rect.GetY() + 4);
        surface.GetPath().LineTo(caret, rect.GetY() + rect.GetHeight() - 4);
        surface.StrokePath();
    }
    surface.RestoreState();
}

namespace
{
// A title starts after the check mark's column and leaves room for a submenu's arrow.
constexpr int kMenuTitleLeft = 24;
constexpr int kMenuTitleRight = 24;

double ControlTextWidth(const std::string& text)
{
    // Measures without a surface, in the regular font that SelectFont picks by default, so the
    // layout agrees with the painting.
    return Graphics::MeasureText(text.c_str(), &GetControlFont(false), nullptr).width;
}
} // namespace

int GetMenuWidth(const CMenuBase& menu, int minWidth, int maxWidth)
{
    double widest = 0.0;
    for (int i = 0; i < menu.GetItemsCount(); ++i)
    {
        const CMenuBase::SItemView item = menu.GetItem(i);
        // A separator has no title to make room for.
        if (item.kind != CMenuBase::EItemKind::kSeparator)
            widest = std::max(widest, ControlTextWidth(item.title));
    }
    // The clamp comes before the conversion to int, so an extreme width cannot overflow it. A
    // widest title of 100.2 needs 101 + 24 + 24 = 149.
    const double needed = std::ceil(std::clamp(widest, 0.0, 1e6)) + kMenuTitleLeft + kMenuTitleRight;
    // The minimum is applied last and so wins should it exceed the maximum.
    return std::max(minWidth, std::min(maxWidth, static_cast<int>(needed)));
}

std::string GetMenuItemText(const std::string& title, int menuWidth)
{
    // The inverse of GetMenuWidth: a width of 149 leaves 101 for the title, so a menu sized there
    // shortens titles only when its maximum held it back.
    const double room = menuWidth - kMenuTitleLeft - kMenuTitleRight;
    if (ControlTextWidth(title) <= room)
        return title;
    // Holds the start of every character and the end of the title, so entry k is the byte length
    // of the first k characters and cuts never split one.
    std::vector<std::size_t> boundaries{0};
    for (std::size_t at = 0; at < title.size();)
        boundaries.push_back(at = GetNextBoundary(title, at));
    const std::size_t characters = boundaries.size() - 1;
    // Keeps the first half of the characters kept and the last half: the most that fit.
    const auto elided = [&](std::size_t kept) {
        // The head gets the odd character: keeping 5 of "abcdefgh" takes 3 from the front and 2
        // from the back, giving "abc", the ellipsis and "gh".
        const std::size_t head = (kept + 1) / 2;
        const std::size_t tail = kept / 2;
        return title.substr(0, boundaries[head]) + "\xE2\x80\xA6" + title.substr(boundaries[characters - tail]);
    };
    // Searches for the largest count that fits, relying on the width growing with the characters
    // kept. Low is a count found to fit, or 0, which is not tried.
    std::size_t low = 0;
    std::size_t high = characters;
    while (low < high)
    {
        // Rounded up so that the range shrinks: with low 3 and high 4 it tries 4, where rounding
        // down would try 3 again without end.
        const std::size_t middle = (low + high + 1) / 2;
        if (ControlTextWidth(elided(middle)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    // When not even one character fits, the ellipsis alone is returned, whether or not it fits.
    return elided(low);
}

std::size_t GetTextFieldOffset(const Core::C2DRectangle& rect, const CTextEditBox& box, double x)
{
    const std::string& text = box.GetText();
    // The 5 has to equal the left inset in PaintTextField, or presses would land beside the
    // characters drawn.
    const double target = x - (rect.GetX() + 5.0);
    // A press left of the text, or in an empty field, means the start.
    if (target <= 0.0 || text.empty())
        return 0;
    std::vector<std::size_t> boundaries{0};
    for (std::size_t at = 0; at < text.size();)
        boundaries.push_back(at = GetNextBoundary(text, at));
    const auto width = [&](std::size_t end) {
        // Measures whole prefixes and not single characters, the way PaintTextField places its
        // caret.
        return Graphics::MeasureText(text.substr(0, end).c_str(), &GetControlFont(false), nullptr).width;
    };
    // Widths grow with the prefix: the first boundary past x, or the one before it if nearer.
    const auto past = std::partition_point(boundaries.begin() + 1, boundaries.end(),
                                           [&](std::size_t end) { return width(end) <= target; });
    // No prefix is wider than the target, so the press lies at or beyond the text's end.
    if (past == boundaries.end())
        return text.size();
    // The search skipped the first entry, so there is one before the result, at the least offset
    // 0.
    const std::size_t before = *(past - 1);
    // With boundaries at 0, 7 and 15, a target of 10 is 3 from 7 and 5 from 15 and gives the one
    // at 7. A tie, as at 11, also goes to the earlier one.
    return target - width(before) <= width(*past) - target ? before : *past;
}

void PaintMenu(IDrawSurface& surface, const Core::C2DRectangle& rect, const CMenuBase& menu, int highlighted)
{
    FillRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), FieldColor());
    StrokeRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), kBorder);
    SelectFont(surface);
    double y = rect.GetY() + 4.0;
    for (int i = 0; i < menu.GetItemsCount(); ++i)
    {
        const CMenuBase::SItemView item = menu.GetItem(i);
        if (item.kind == CMenuBase::EItemKind::kSeparator)
        {
            // Rounding down puts the one-pixel line on a whole row near the middle of the
            // separator's height.
            FillRect(surface, rect.GetX() + 6, std::floor(y + kMenuSeparatorHeight / 2.0), rect.GetWidth() - 12, 1, 0xD6D6D6);
            y += kMenuSeparatorHeight;
            continue;
        }
        const Core::C2DRectangle line(rect.GetX(), static_cast<int>(y), rect.GetWidth(), kMenuItemHeight);
        // A disabled item stays unlit under the pointer and keeps its grey title.
        const bool lit = i == highlighted && item.enabled;
        if (lit)
            FillRect(surface, rect.GetX() + 3, y, rect.GetWidth() - 6, kMenuItemHeight, kAccent);
        const std::uint32_t color = lit ? 0xFFFFFF : item.enabled ? TextColor() : kDisabledText;
        // The mark is drawn in the column of 24 that the title leaves free on the left.
        if (item.checked)
            Text(surface, rect.GetX() + 8.0, line, "\xE2\x9C\x93", color);
        // Shortened to this menu's width, so the title ends before the 24 kept on the right, where
        // a submenu's arrow stands.
        Text(surface, rect.GetX() + kMenuTitleLeft, line, GetMenuItemText(item.title, rect.GetWidth()).c_str(), color);
        if (item.kind == CMenuBase::EItemKind::kSubMenu)
            Text(surface, rect.GetX() + rect.GetWidth() - 16.0, line, "\xE2\x96\xB8", color);
        y += kMenuItemHeight;
    }
}

std::vector<Core::C2DRectangle> GetTabRects(const Core::C2DRectangle& rect, const std::vector<std::string>& titles)
{
    std::vector<Core::C2DRectangle> rects;
    int x = rect.GetX() + 8;
    for (const std::string& title : titles)
    {
        const double text = Graphics::MeasureText(title.c_str(), &GetControlFont(false), nullptr).width;
        // A title 50.4 wide gives 51 + 24 = 75, that is 12 on each side, which PaintTabs relies on
        // when it starts the text at x + 12. The next tab begins 77 further on.
        const int width = static_cast<int>(std::ceil(std::clamp(text, 0.0, 1e6))) + 24;
        rects.emplace_back(x, rect.GetY(), width, kTabHeight);
        x += width + 2;
    }
    return rects;
}

void PaintTabs(IDrawSurface& surface, const Core::C2DRectangle& rect, const std::vector<std::string>& titles, int selected)
{
    SelectFont(surface);
    const double tabHeight = kTabHeight;
    // The body starts one row above the tabs' lower edge, so its top border shares the row the
    // active tab opens below. It is painted first, so the tabs lie over it.
    FillRect(surface, rect.GetX(), rect.GetY() + tabHeight - 1, rect.GetWidth(), rect.GetHeight() - tabHeight + 1, FieldColor());
    StrokeRect(surface, rect.GetX(), rect.GetY() + tabHeight - 1, rect.GetWidth(), rect.GetHeight() - tabHeight + 1, kBorder);
    const std::vector<Core::C2DRectangle> tabs = GetTabRects(rect, titles);
    for (std::size_t i = 0; i < titles.size(); ++i)
    {
        const double x = tabs[i].GetX();
        const double width = tabs[i].GetWidth();
        // An index outside the titles matches no tab, and all are then drawn as inactive.
        const bool active = static_cast<int>(i) == selected;
        // An inactive tab begins 3 lower than the active one, which makes the active tab stand
        // out.
        FillRect(surface, x, rect.GetY() + (active ? 0 : 3), width, tabHeight - (active ? 0 : 3), active ? FieldColor() : 0xDDDDDD);
        StrokeRect(surface, x, rect.GetY() + (active ? 0 : 3), width, tabHeight - (active ? 0 : 4), kBorder);
        // Wipes the border between the tab's sides in the field colour, so the active tab and the
        // body look like one surface.
        if (active)
            FillRect(surface, x + 1, rect.GetY() + tabHeight - 1, width - 2, 1, FieldColor());
        Text(surface, x + 12.0, tabs[i], titles[i].c_str(), TextColor());
    }
}

void GetScrollThumb(double length, double contentLength, double offset, double& start, double& thumb)
{
    start = 0.0;
    thumb = 0.0;
    // Content that fits needs no thumb, and both results stay 0. The negated comparisons send NaN
    // here as well.
    if (!(contentLength > length) || !(length > 0.0))
        return;
    // The thumb is to the bar as the view is to the content: 100 of 400 gives 25. For 1000 the
    // share would be 10 and is raised to 20 to stay easy to grab, though not beyond the bar
    // itself.
    thumb = std::min(length, std::max(20.0, length * length / contentLength));
    // Only the space the thumb leaves is travelled. With length 100, content 400 and offset 150,
    // half of the range of 300 is scrolled, so the thumb starts at 37.5 of 75. Offsets outside the
    // range stop at the ends.
    start = (length - thumb) * std::clamp(offset / (contentLength - length), 0.0, 1.0);
}

namespace
{
void PaintBar(IDrawSurface& surface, const Core::C2DRectangle& rect, double contentLength, double offset, bool vertical)
{
    FillRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), 0xF0F0F0);
    double at = 0.0;
    double thumb = 0.0;
    GetScrollThumb(vertical ? rect.GetHeight() : rect.GetWidth(), contentLength, offset, at, thumb);
    // The track is already drawn, so a bar with nothing to scroll shows up empty.
    if (thumb <= 0.0)
        return;
    // Across the bar the thumb leaves 2.5 pixels on each side.
    const double across = (vertical ? rect.GetWidth() : rect.GetHeight()) - 5.0;
    // The radius is half the thickness, which makes the ends round: a bar 15 across has a thumb of
    // 10 with radius 5.
    if (vertical)
        RoundedRect(surface, rect.GetX() + 2.5, rect.GetY() + at + 0.5, across, thumb - 1.0, across / 2.0);
    else
        RoundedRect(surface, rect.GetX() + at + 0.5, rect.GetY() + 2.5, thumb - 1.0, across, across / 2.0);
    SetColor(surface, 0xA8A8A8);
    surface.FillPath();
}
} // namespace

void PaintScrollBar(IDrawSurface& surface, const Core::C2DRectangle& rect, double contentHeight, double offset)
{
    PaintBar(surface, rect, contentHeight, offset, true);
}

void PaintHorizontalScrollBar(IDrawSurface& surface, const Core::C2DRectangle& rect, double contentWidth, double offset)
{
    PaintBar(surface, rect, contentWidth, offset, false);
}

void PaintList(IDrawSurface& surface, const Core::C2DRectangle& rect, const std::vector<std::string>& rows, int selected,
               int first)
{
    FillRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), FieldColor());
    StrokeRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), kBorder);
    SelectFont(surface);
    // Keeps the rows inside the border. The matching RestoreState after the loop lifts the clip
    // for what is painted next.
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(rect.GetX() + 1, rect.GetY() + 1, rect.GetWidth() - 2, rect.GetHeight() - 2);
    surface.ClipWithPath();
    int y = rect.GetY() + 1;
    // A negative first row counts as 0. The loop goes on while a row's top is above the lower
    // edge, so the last row may show in part, cut by the clip, and rows further down cost nothing.
    for (int i = std::max(first, 0); i < static_cast<int>(rows.size()) && y < rect.GetY() + rect.GetHeight(); ++i)
    {
        const Core::C2DRectangle line(rect.GetX(), y, rect.GetWidth(), kListRowHeight);
        if (i == selected)
            FillRect(surface, rect.GetX() + 1, y, rect.GetWidth() - 2, kListRowHeight, kAccent);
        Text(surface, rect.GetX() + 8.0, line, rows[static_cast<std::size_t>(i)].c_str(), i == selected ? 0xFFFFFF : TextColor());
        y += kListRowHeight;
    }
    surface.RestoreState();
}

void PaintLabel(IDrawSurface& surface, const Core::C2DRectangle& rect, const char* text, bool bold)
{
    // The chosen weight stays on the surface, which is why painters select their font anew.
    SelectFont(surface, bold);
    Text(surface, rect.GetX(), rect, text, TextColor());
}

double MeasureText(IDrawSurface& surface, const char* text)
{
    // Measures in the regular weight, so the result holds for a label that is not bold; the
    // surface keeps this font afterwards.
    SelectFont(surface);
    return TextWidth(surface, text != nullptr ? text : "");
}

void PaintTooltip(IDrawSurface& surface, const Core::C2DRectangle& rect, const char* text)
{
    FillRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), 0xFFFFE1);
    StrokeRect(surface, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), 0x767676);
    SelectFont(surface);
    // The text is neither clipped nor shortened, so the caller's rectangle has to allow for its
    // width plus this margin of 6.
    Text(surface, rect.GetX() + 6.0, rect, text, TextColor());
}

} // namespace Velmor::GUI::Widgets::ControlPainter
