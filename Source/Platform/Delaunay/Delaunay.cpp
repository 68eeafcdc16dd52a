/*
 * Hands the points to the reentrant qhull library, which finds Delaunay triangles as facets of a
 * convex hull one dimension higher, and collects the corner indices of the usable facets. All
 * qhull state lives in a local context, freed on success and failure alike.
 */
#include "Platform/Delaunay/Delaunay.h"

#include <cmath>
#include <cstdio>
#include <memory>

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

namespace Velmor::Platform::Delaunay
{

std::vector<std::size_t> Triangulate(const std::vector<double>& coordinates)
{
    std::vector<std::size_t> triangles;
    // An odd last coordinate is not used as a point: seven values make three points.
    const std::size_t count = coordinates.size() / 2;
    if (count < 3)
        return triangles;
    for (const double value : coordinates)
        if (!std::isfinite(value))
            return triangles;
    // qhull reports flat or degenerate input on its error file: those give no triangle here.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> quiet(std::fopen("/dev/null", "w"), &std::fclose);
    if (quiet == nullptr)
        return triangles;
    // qhull takes a non-const pointer, so it works on a copy; False leaves the ownership with the
    // vector.
    std::vector<coordT> points(coordinates.begin(), coordinates.begin() + static_cast<long>(count * 2));
    qhT context;
    qhT* qh = &context;
    qh_zero(qh, quiet.get());
    char options[] = "qhull d Qt Qbb Qc Qz Q12";
    const int failed =
        qh_new_qhull(qh, 2, static_cast<int>(count), points.data(), False, options, nullptr, quiet.get());
    if (failed == 0)
    {
        facetT* facet = nullptr;
        // The macros here and below expect variables named qh, facet, vertex and vertexp. Facets
        // on the upper hull are no Delaunay triangles, and the size test keeps corners within its
        // three entries.
        FORALLfacets
        {
            if (facet->upperdelaunay || facet->vertices == nullptr || qh_setsize(qh, facet->vertices) != 3)
                continue;
            vertexT* vertex = nullptr;
            vertexT** vertexp = nullptr;
            std::size_t corners[3];
            int n = 0;
            bool inside = true;
            FOREACHvertex_(facet->vertices)
            {
                const int id = qh_pointid(qh, vertex->point);
                // The point at infinity that Qz adds is no input point.
                if (id < 0 || id >= static_cast<int>(count))
                    inside = false;
                else
                    corners[n++] = static_cast<std::size_t>(id);
            }
            if (inside && n == 3)
                triangles.insert(triangles.end(), corners, corners + 3);
        }
    }
    // Frees the long memory blocks first, then the short ones with the allocator itself.
    qh_freeqhull(qh, !qh_ALL);
    int currentLong = 0;
    int totalLong = 0;
    qh_memfreeshort(qh, &currentLong, &totalLong);
    return triangles;
}

} // namespace Velmor::Platform::Delaunay
