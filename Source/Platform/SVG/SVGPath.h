#pragma once

#include "Platform/SVG/SVGParser.h"
#include "Platform/SVG/SVGValues.h"

#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

namespace Velmor::Platform::SVG::Detail
{

/** Collects a shape's outline as cubic segments in pixels (the transform applied to each point). */
class CPathBuilder
{
public:
    /** segments: how many cubic segments the builder may take; beyond them it is full and takes
        nothing more. */
    CPathBuilder(const SXform& xform, size_t segments) : mXform(xform), mRoom(segments) {}

    void MoveTo(double x, double y)
    {
        Flush(false);
        mX = mStartX = x;
        mY = mStartY = y;
        mPoints.clear();
        Push(x, y);
    }
    void LineTo(double x, double y)
    {
        Begin();
        const double dx = x - mX, dy = y - mY;
        CubicTo(mX + dx / 3, mY + dy / 3, x - dx / 3, y - dy / 3, x, y);
    }
    void CubicTo(double x1, double y1, double x2, double y2, double x, double y)
    {
        if (mRoom == 0)
        {
            mFull = true;
            return;
        }
        --mRoom;
        ++mSegments;
        Begin();
        Push(x1, y1);
        Push(x2, y2);
        Push(x, y);
        mX = x;
        mY = y;
    }
    void QuadTo(double cx, double cy, double x, double y)
    {
        CubicTo(mX + 2.0 / 3.0 * (cx - mX), mY + 2.0 / 3.0 * (cy - mY), x + 2.0 / 3.0 * (cx - x),
                y + 2.0 / 3.0 * (cy - y), x, y);
    }
    void ArcTo(double rx, double ry, double rotation, bool large, bool sweep, double x, double y);
    void Close()
    {
        if (mPoints.empty())
            return;
        LineTo(mStartX, mStartY);
        Flush(true);
        mX = mStartX;
        mY = mStartY;
    }
    void Flush(bool closed)
    {
        // A start point alone draws nothing: a path needs one segment.
        if (mPoints.size() >= 8)
        {
            SPath path;
            path.points = mPoints;
            path.closed = closed;
            mPaths.push_back(std::move(path));
        }
        mPoints.clear();
    }
    double X() const { return mX; }
    double Y() const { return mY; }
    std::vector<SPath>& Paths() { return mPaths; }
    bool Finite() const { return mFinite; }
    bool Full() const { return mFull; }
    size_t Segments() const { return mSegments; }

private:
    void Begin()
    {
        if (mPoints.empty())
        {
            mStartX = mX;
            mStartY = mY;
            Push(mX, mY);
        }
    }
    void Push(double x, double y)
    {
        mXform.Apply(x, y);
        mFinite = mFinite && std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e30 && std::fabs(y) < 1e30;
        mPoints.push_back(static_cast<float>(x));
        mPoints.push_back(static_cast<float>(y));
    }

    SXform mXform;
    std::vector<float> mPoints;
    std::vector<SPath> mPaths;
    double mX = 0, mY = 0, mStartX = 0, mStartY = 0;
    bool mFinite = true;
    size_t mRoom;
    size_t mSegments = 0;
    bool mFull = false;
};

/** Feeds the commands of a "d" attribute to path; stops at the first malformed command. */
void ParsePathData(std::string_view d, CPathBuilder& path);

} // namespace Velmor::Platform::SVG::Detail
