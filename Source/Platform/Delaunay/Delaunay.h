#pragma once

#include <cstddef>
#include <vector>

namespace Velmor::Platform::Delaunay
{

/** The Delaunay triangles of the points [x0, y0, x1, y1, ...]: three point indices per triangle.
    Points all on one line, fewer than three distinct points, or a non-finite coordinate give no
    triangle; of points at one spot only one is used. */
std::vector<std::size_t> Triangulate(const std::vector<double>& coordinates);

} // namespace Velmor::Platform::Delaunay
