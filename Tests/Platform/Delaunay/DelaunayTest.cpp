#include "Platform/Delaunay/Delaunay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace Velmor::Platform::Delaunay
{
namespace
{

// Twice the signed area of the triangle.
double Cross(const std::vector<double>& p, std::size_t a, std::size_t b, std::size_t c)
{
    return (p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * a + 1]) -
           (p[2 * b + 1] - p[2 * a + 1]) * (p[2 * c] - p[2 * a]);
}

// Positive when d lies strictly inside the circumcircle of the counter-clockwise triangle abc.
double InCircle(const std::vector<double>& p, std::size_t a, std::size_t b, std::size_t c, std::size_t d)
{
    const double ax = p[2 * a] - p[2 * d], ay = p[2 * a + 1] - p[2 * d + 1];
    const double bx = p[2 * b] - p[2 * d], by = p[2 * b + 1] - p[2 * d + 1];
    const double cx = p[2 * c] - p[2 * d], cy = p[2 * c + 1] - p[2 * d + 1];
    return (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
           (cx * cx + cy * cy) * (ax * by - bx * ay);
}

TEST(Delaunay, RandomSetsHaveEmptyCircumcirclesAndCoverTheirHull)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const int n : {3, 4, 10, 60, 200})
    {
        SCOPED_TRACE(n);
        std::vector<double> points;
        for (int i = 0; i < n; ++i)
            points.insert(points.end(), {unit(random), unit(random)});
        // The four corners of the box, as the map adds them.
        points.insert(points.end(), {-0.1, -0.1, 1.1, -0.1, -0.1, 1.1, 1.1, 1.1});
        const std::size_t count = points.size() / 2;
        const auto triangles = Triangulate(points);
        ASSERT_EQ(triangles.size() % 3, 0u);
        double area = 0;
        std::set<std::size_t> used;
        for (std::size_t t = 0; t < triangles.size(); t += 3)
        {
            std::size_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            ASSERT_LT(std::max({a, b, c}), count);
            used.insert({a, b, c});
            if (Cross(points, a, b, c) < 0)
                std::swap(b, c);
            area += Cross(points, a, b, c) / 2;
            for (std::size_t d = 0; d < count; ++d)
                if (d != a && d != b && d != c)
                {
                    EXPECT_LE(InCircle(points, a, b, c, d), 1e-9) << a << " " << b << " " << c << " " << d;
                }
        }
        // The triangles tile the box: every point is a vertex and the areas add up.
        EXPECT_EQ(used.size(), count);
        EXPECT_NEAR(area, 1.2 * 1.2, 1e-9);
    }
}

TEST(Delaunay, DegenerateInputGivesNoTriangleOrIgnoresCopies)
{
    EXPECT_TRUE(Triangulate({}).empty());
    EXPECT_TRUE(Triangulate({0, 0, 1, 1}).empty());
    EXPECT_TRUE(Triangulate({0, 0, 1, 1, 2, 2, 3, 3}).empty());
    EXPECT_TRUE(Triangulate({0, 0, 0, 0, 0, 0}).empty());
    EXPECT_TRUE(Triangulate({0, 0, 1, 0, NAN, 1}).empty());
    // A copied point is left out; the others are triangulated.
    const auto triangles = Triangulate({0, 0, 1, 0, 0, 1, 1, 0});
    ASSERT_EQ(triangles.size(), 3u);
    const std::set<std::size_t> corners(triangles.begin(), triangles.end());
    EXPECT_EQ(corners.count(0), 1u);
    EXPECT_EQ(corners.count(2), 1u);
    EXPECT_EQ(corners.count(1) + corners.count(3), 1u);
}

} // namespace
} // namespace Velmor::Platform::Delaunay
