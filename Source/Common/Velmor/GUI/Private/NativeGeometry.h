#pragma once

#include "Velmor/Core/C2DPoint.h"
#include "Velmor/Core/C2DRectangle.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

namespace Velmor::GUI::Private
{

/** Conversions between framework pixels (integers, y down) and the native coordinates of a
    display whose y grows upwards (doubles), by the H − 1 rule: the top row 0 is native y = H − 1.
    The backends of this system are y-down and every view answers flipped, so they pass y through;
    the rule stays for references that are not flipped. */
struct SNativeReference
{
    bool exists = false;
    bool flipped = true;
    double height = 0.0;
};

struct SNativePoint
{
    double x = 0.0;
    double y = 0.0;
};

struct SNativeRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

SNativePoint PointToNative(Core::C2DPoint point, const SNativeReference& reference);
Core::C2DPoint PointFromNative(SNativePoint point, const SNativeReference& reference);
SNativeRect RectToNative(const Core::C2DRectangle& rectangle, const SNativeReference& reference);
Core::C2DRectangle RectFromNative(const SNativeRect& rectangle, const SNativeReference& reference);
/** A window resized with its top edge kept: the new native origin y. */
double KeepTopEdge(double originY, double oldHeight, double newHeight);

/** Where a backend window's corner lies on the screen, as the backend translates it; a backend that
    cannot adds the frames up along the parents (at most 64 of them), which keep their frames in
    their parent's coordinates. */
Core::C2DPoint WindowScreenOrigin(IGUIBackend& backend, BackendWindow window);

} // namespace Velmor::GUI::Private
