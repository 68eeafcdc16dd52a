/*
 * Turns path data text into the cubic segments that a CPathBuilder collects. ParsePathData walks
 * the string command by command, makes relative coordinates absolute from the builder's current
 * point and calls the matching builder method. An elliptical arc has no exact cubic form, so ArcTo
 * splits it into at most four curves and passes these to CubicTo. The builder holds the pen
 * position and the room left for segments; the parser remembers just the current command and the
 * last control point.
 */
#include "Platform/SVG/SVGPath.h"

#include "Platform/SVG/SVGValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Velmor::Platform::SVG::Detail
{

// Finds the centre, start angle and swept angle from the two end points, then emits one cubic per
// quarter turn or less.
void CPathBuilder::ArcTo(double rx, double ry, double rotation, bool large, bool sweep, double x, double y)
{
    const double x1 = mX, y1 = mY;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // With a zero radius or equal end points there is no ellipse to solve for, and the divisions
    // by rx and ry below would break down.
    if (rx < 1e-9 || ry < 1e-9 || (x1 == x && y1 == y))
    {
        LineTo(x, y);
        return;
    }
    const double phi = rotation * kPi / 180.0;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (x1 - x) / 2, dy = (y1 - y) / 2;
    const double x1p = cs * dx + sn * dy, y1p = -sn * dx + cs * dy;
    // Above 1, the end points lie too far apart for the radii, and both grow until the ellipse
    // just reaches. Radii of 5 with end points 20 apart give 100 / 25 = 4, so the radii become 10.
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1)
    {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After the radii were scaled up, num is 0 in theory and may round to slightly below it; max
    // keeps the root from giving NaN.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    if (large == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
    const double cx = cs * cxp - sn * cyp + (x1 + x) / 2, cy = sn * cxp + cs * cyp + (y1 + y) / 2;
    const auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // atan2 yields the short way round. Where that runs against the sweep flag, a full turn
    // corrects it: -90 degrees with sweep set becomes 270.
    if (!sweep && delta > 0)
        delta -= 2 * kPi;
    else if (sweep && delta < 0)
        delta += 2 * kPi;
    if (!std::isfinite(delta) || !std::isfinite(theta))
    {
        LineTo(x, y);
        return;
    }
    // The small subtraction absorbs rounding: a ratio of 2.0000000001 gives 2 segments instead of
    // 3.
    const int segments = std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)), 1, 4);
    const double step = delta / segments;
    // Handle length on the unit circle, about 0.5523 for a quarter turn. It is negative for a
    // negative step, which turns the handles the right way.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = theta;
    for (int i = 0; i < segments; ++i)
    {
        const double a2 = a + step;
        const double c1 = std::cos(a), s1 = std::sin(a), c2 = std::cos(a2), s2 = std::sin(a2);
        const auto point = [&](double px, double py, double& ox, double& oy) {
            ox = cs * rx * px - sn * ry * py + cx;
            oy = sn * rx * px + cs * ry * py + cy;
        };
        double p1x, p1y, p2x, p2y, ex, ey;
        point(c1 - k * s1, s1 + k * c1, p1x, p1y);
        point(c2 + k * s2, s2 - k * c2, p2x, p2y);
        if (i == segments - 1)
        {
            ex = x;
            ey = y;
        }
        else
            point(c2, s2, ex, ey);
        CubicTo(p1x, p1y, p2x, p2y, ex, ey);
        a = a2;
    }
}

void ParsePathData(std::string_view d, CPathBuilder& path)
{
    char command = 0;
    double lastCx = 0, lastCy = 0; // reflected control point
    char lastCommand = 0;
    while (true)
    {
        SkipSeparators(d);
        if (d.empty())
            break;
        const char c = d.front();
        if (std::isalpha(static_cast<unsigned char>(c)))
        {
            // Without a new letter the previous command repeats, so "L 1 2 3 4" draws two lines.
            command = c;
            d.remove_prefix(1);
            if (command == 'Z' || command == 'z')
            {
                path.Close();
                lastCommand = command;
                continue;
            }
        }
        else if (command == 0 || command == 'Z' || command == 'z')
            break; // numbers without a command
        const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
        const double ox = relative ? path.X() : 0.0, oy = relative ? path.Y() : 0.0;
        double v[7];
        const auto read = [&](int count) {
            for (int i = 0; i < count; ++i)
                if (!ReadNumber(d, v[i]))
                    return false;
            return true;
        };
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        const size_t before = d.size();
        switch (upper)
        {
        case 'M':
            if (!read(2))
                return;
            path.MoveTo(ox + v[0], oy + v[1]);
            command = relative ? 'l' : 'L'; // further pairs are lines
            break;
        case 'L':
            if (!read(2))
                return;
            path.LineTo(ox + v[0], oy + v[1]);
            break;
        case 'H':
            if (!read(1))
                return;
            path.LineTo(ox + v[0], path.Y());
            break;
        case 'V':
            if (!read(1))
                return;
            path.LineTo(path.X(), oy + v[0]);
            break;
        case 'C':
            if (!read(6))
                return;
            path.CubicTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
            lastCx = ox + v[2];
            lastCy = oy + v[3];
            break;
        case 'S':
        {
            if (!read(4))
                return;
            // The first handle mirrors the last one about the current point: at (10, 0) after a
            // handle at (8, 4) it is (12, -4). After a command that is not a cubic it is the
            // current point itself.
            const bool smooth = lastCommand == 'C' || lastCommand == 'S';
            const double x1 = smooth ? 2 * path.X() - lastCx : path.X();
            const double y1 = smooth ? 2 * path.Y() - lastCy : path.Y();
            path.CubicTo(x1, y1, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
            lastCx = ox + v[0];
            lastCy = oy + v[1];
            break;
        }
        case 'Q':
            if (!read(4))
                return;
            path.QuadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
            lastCx = ox + v[0];
            lastCy = oy + v[1];
            break;
        case 'T':
        {
            if (!read(2))
                return;
            const bool smooth = lastCommand == 'Q' || lastCommand == 'T';
            const double cx = smooth ? 2 * path.X() - lastCx : path.X();
            const double cy = smooth ? 2 * path.Y() - lastCy : path.Y();
            path.QuadTo(cx, cy, ox + v[0], oy + v[1]);
            // The computed point is stored so that a run of T commands keeps reflecting from it.
            lastCx = cx;
            lastCy = cy;
            break;
        }
        case 'A':
        {
            bool large = false, sweep = false;
            // Flags may be written without gaps, so each takes one digit: in "0110 20" the flags
            // are 0 and 1, and x is 10.
            if (!ReadNumber(d, v[0]) || !ReadNumber(d, v[1]) || !ReadNumber(d, v[2]) || !ReadFlag(d, large) ||
                !ReadFlag(d, sweep) || !ReadNumber(d, v[3]) || !ReadNumber(d, v[4]))
                return;
            path.ArcTo(v[0], v[1], v[2], large, sweep, ox + v[3], oy + v[4]);
            break;
        }
        default:
            return;
        }
        // Stored in upper case so that the tests in S and T also hold after relative commands.
        lastCommand = upper;
        if (d.size() == before || path.Full())
            return; // no progress: stop rather than loop
    }
    path.Flush(false);
}

} // namespace Velmor::Platform::SVG::Detail
