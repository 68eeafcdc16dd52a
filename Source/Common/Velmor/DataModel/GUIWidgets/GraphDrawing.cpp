/*
 * Makes computed values fit for drawing and turns points into paths that break where a value is
 * missing.
 */
#include "Velmor/DataModel/GUIWidgets/GraphDrawing.h"

#include "Velmor/Graphics/IDrawPath.h"
#include "Velmor/Graphics/IDrawSurface.h"

#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

double ReplaceInfinity(double position)
{
    // Infinities become finite points one full length outside the 0 to 1 axis. NaN passes through
    // unchanged.
    if (std::isinf(position))
        return position > 0.0 ? 2.0 : -1.0;
    return position;
}

int ValidAntialiasMode(std::int32_t mode) { return mode >= 0 && mode <= 6 ? mode : 6; }

// Rounds to nearest within 0 to limit: 2.4 gives 2, while NaN and negatives give 0. The limit is
// tested before the cast, because converting a double too large for int is undefined.
int BoundedCount(double value, int limit)
{
    const double rounded = value + 0.5;
    if (!(rounded >= 1.0))
        return 0;
    if (rounded >= static_cast<double>(limit))
        return limit;
    return static_cast<int>(rounded);
}

void CBrokenPolyline::Add(double x, double y)
{
    if (std::isnan(y))
    {
        Finish();
        return;
    }
    Graphics::IDrawPath& path = mSurface.GetPath();
    if (mOpen)
        path.LineTo(x, y);
    else if (mHasBase)
    {
        // With a base, each run starts on the base line, so that Finish can close it into an area.
        path.MoveTo(x, mBase);
        path.LineTo(x, y);
    }
    else
        path.MoveTo(x, y);
    mOpen = true;
    mLastX = x;
}

void CBrokenPolyline::Finish()
{
    if (mOpen && mHasBase)
    {
        mSurface.GetPath().LineTo(mLastX, mBase);
        mSurface.GetPath().Close();
    }
    mOpen = false;
}

} // namespace Velmor::DataModel::GUIWidgets
