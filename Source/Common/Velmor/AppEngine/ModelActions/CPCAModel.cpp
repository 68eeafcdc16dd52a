/*
 * Finds the principal components of a table with Eigen and turns positions on the plane of the two
 * strongest into full sets of variables and back. Rows come in through AddValues or ResizeTable,
 * Compute derives the eigenvectors, and Build projects the rows and triangulates them for
 * Synthesize and Project. Eigen returns eigenvalues in increasing order, so the strongest
 * component is the last column (k - 1, the x axis) and the next one is k - 2 (y). The map reads
 * the model by reference: the model must outlive it, and new results need a new Build.
 */
#include "Velmor/AppEngine/ModelActions/CPCAModel.h"

#include "Platform/Delaunay/Delaunay.h"

#include <Eigen/Dense>

#include <cmath>

namespace Velmor::AppEngine::ModelActions
{

// table has one row per observation, vectors one eigenvector per column. The eigenvectors are
// orthonormal, so transposed is also the inverse and leads from components back to variables.
struct CPCAModel::SData
{
    Eigen::MatrixXd table;
    Eigen::VectorXd eigenvalues;
    Eigen::MatrixXd vectors;
    Eigen::MatrixXd transposed;
};

// In component coordinates: the observations in table order, then four rows for the corners of
// their box.
struct CPCAMap::SPoints
{
    Eigen::MatrixXd points;
};

CPCAModel::CPCAModel() : mData(std::make_unique<SData>())
{
}
CPCAModel::~CPCAModel() = default;
CPCAModel::CPCAModel(const CPCAModel& other)
    : mData(std::make_unique<SData>(*other.mData)), mVariables(other.mVariables), mNeedsComputing(other.mNeedsComputing)
{
}

CPCAModel& CPCAModel::operator=(const CPCAModel& other)
{
    if (this != &other)
    {
        *mData = *other.mData;
        mVariables = other.mVariables;
        mNeedsComputing = other.mNeedsComputing;
    }
    return *this;
}

void CPCAModel::SetVariablesCount(int count)
{
    if (count == mVariables)
        return;
    mVariables = count;
    Clear();
}

void CPCAModel::Clear()
{
    mData->table.resize(0, 0);
    mData->eigenvalues.resize(0);
    mData->vectors.resize(0, 0);
    mData->transposed.resize(0, 0);
    mNeedsComputing = true;
}

void CPCAModel::AddValues(const double* values)
{
    const Eigen::Index rows = mData->table.rows();
    mData->table.conservativeResize(rows + 1, mVariables);
    for (int j = 0; j < mVariables; ++j)
        mData->table(rows, j) = values[j];
    mNeedsComputing = true;
}

int CPCAModel::GetRowCount() const
{
    return static_cast<int>(mData->table.rows());
}

int CPCAModel::GetColumnCount() const
{
    return static_cast<int>(mData->table.cols());
}

const double* CPCAModel::GetTable() const
{
    return mData->table.data();
}

// The results are marked stale when the pointer is handed out, not when it is written to: a write
// after the next Compute goes unnoticed. A resize ends the pointer's life.
double* CPCAModel::GetTableForChange()
{
    mNeedsComputing = true;
    return mData->table.data();
}

void CPCAModel::ResizeTable(int rows, int columns)
{
    const Eigen::Index oldRows = mData->table.rows();
    const Eigen::Index oldColumns = mData->table.cols();
    mData->table.conservativeResize(rows, columns);
    for (Eigen::Index j = 0; j < columns; ++j)
        for (Eigen::Index i = 0; i < rows; ++i)
            if (i >= oldRows || j >= oldColumns)
                mData->table(i, j) = 0.0;
    mNeedsComputing = true;
}

void CPCAModel::Compute()
{
    SData& d = *mData;
    if (!mNeedsComputing || d.table.rows() == 0 || d.table.cols() == 0)
        return;
    const Eigen::RowVectorXd mean = d.table.colwise().mean();
    const Eigen::MatrixXd centred = d.table.rowwise() - mean;
    // Not divided by n - 1: that factor would change neither the eigenvectors nor the shares of
    // variance.
    const Eigen::MatrixXd scatter = centred.transpose() * centred;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter, Eigen::ComputeEigenvectors);
    d.eigenvalues = solver.eigenvalues();
    d.vectors = solver.eigenvectors();
    d.transposed = d.vectors.transpose();
    mNeedsComputing = false;
}

double CPCAModel::GetExplainedVariance(int count) const
{
    const Eigen::VectorXd& values = mData->eigenvalues;
    if (values.size() == 0)
        return 0.0;
    const double total = values.sum();
    const Eigen::Index m = std::min<Eigen::Index>(std::max(count, 0), values.size());
    // With eigenvalues 1, 3 and 6, a count of 2 takes the tail 3 + 6 and gives 9 / 10 = 0.9.
    const double top = values.tail(m).sum();
    return total != 0.0 ? top / total : top;
}

std::vector<double> CPCAModel::GetNormalizedProjection() const
{
    const SData& d = *mData;
    if (d.table.rows() == 0 || d.vectors.rows() != d.table.cols())
        return {};
    // The mean is not subtracted, since taking off each column's minimum removes the offset
    // anyway: -2, 0, 2 becomes 0, 0.5, 1.
    Eigen::MatrixXd projection = d.table * d.vectors;
    const Eigen::RowVectorXd lo = projection.colwise().minCoeff();
    const Eigen::RowVectorXd hi = projection.colwise().maxCoeff();
    if ((lo.array() != hi.array()).any())
        for (Eigen::Index j = 0; j < projection.cols(); ++j)
        {
            const double span = hi[j] - lo[j];
            projection.col(j).array() -= lo[j];
            if (span == 0.0)
                projection.col(j).setZero();
            else
                projection.col(j) *= 1.0 / span;
        }
    return std::vector<double>(projection.data(), projection.data() + projection.size());
}

bool CPCAModel::HasSameTable(const CPCAModel& other) const
{
    const Eigen::MatrixXd& a = mData->table;
    const Eigen::MatrixXd& b = other.mData->table;
    // Sizes come first, because Eigen compares only arrays of equal size. A NaN cell makes even a
    // table and its copy differ.
    return a.rows() == b.rows() && a.cols() == b.cols() && (a.array() == b.array()).all();
}

// ---- the map ----

CPCAMap::CPCAMap(const CPCAModel& model) : mModel(model), mPoints(std::make_unique<SPoints>())
{
}
CPCAMap::~CPCAMap() = default;

int CPCAMap::GetPointCount() const
{
    return static_cast<int>(mPoints->points.rows());
}

void CPCAMap::Build()
{
    Eigen::MatrixXd& points = mPoints->points;
    // Emptied first, so that an early return leaves a map without points, to which Synthesize
    // answers -1.
    points.resize(0, 0);
    mTriangles.clear();
    mXMin = mXMax = mYMin = mYMax = 0;
    const auto& d = mModel.GetData();
    const Eigen::Index n = d.table.rows();
    const Eigen::Index k = d.table.cols();
    if (k < 2 || n == 0 || d.vectors.rows() != k)
        return;
    // Uncentred, so the product with transposed in Synthesize gives the variables back without
    // adding a mean.
    const Eigen::MatrixXd projection = d.table * d.vectors;
    const Eigen::Index xc = k - 1;
    const Eigen::Index yc = k - 2;
    mXMin = projection.col(xc).minCoeff();
    mXMax = projection.col(xc).maxCoeff();
    mYMin = projection.col(yc).minCoeff();
    mYMax = projection.col(yc).maxCoeff();
    Eigen::Index xMinRow = 0, xMaxRow = 0, yMinRow = 0, yMaxRow = 0;
    for (Eigen::Index i = 0; i < n; ++i)
    {
        if (projection(i, xc) == mXMin)
            xMinRow = i;
        if (projection(i, xc) == mXMax)
            xMaxRow = i;
        if (projection(i, yc) == mYMin)
            yMinRow = i;
        if (projection(i, yc) == mYMax)
            yMaxRow = i;
    }
    points.resize(n + 4, k);
    points.topRows(n) = projection;
    const struct
    {
        double x, y;
        Eigen::Index a, b;
    } corners[] = {{mXMin, mYMin, xMinRow, yMinRow},
                   {mXMax, mYMin, xMaxRow, yMinRow},
                   {mXMin, mYMax, xMinRow, yMaxRow},
                   {mXMax, mYMax, xMaxRow, yMaxRow}};
    for (Eigen::Index c = 0; c < 4; ++c)
    {
        const auto& corner = corners[c];
        const double dA = corner.y - projection(corner.a, yc);
        const double dB = corner.x - projection(corner.b, xc);
        const double s = dA * dA + dB * dB;
        // A corner's other components are blended from two rows, one with the corner's x and one
        // with its y, the nearer weighing more: distances dA = 1 and dB = 3 give weights 0.9 and
        // 0.1. When s is 0 both rows lie on the corner and count half each.
        const double wA = s == 0.0 ? 0.5 : dB * dB / s;
        const double wB = s == 0.0 ? 0.5 : dA * dA / s;
        for (Eigen::Index j = 0; j + 2 < k; ++j)
            points(n + c, j) = wA * projection(corner.a, j) + wB * projection(corner.b, j);
        points(n + c, xc) = corner.x;
        points(n + c, yc) = corner.y;
    }
    std::vector<double> plane;
    plane.reserve(static_cast<std::size_t>(2 * (n + 4)));
    for (Eigen::Index i = 0; i < n + 4; ++i)
        plane.insert(plane.end(), {points(i, xc), points(i, yc)});
    // The plane is passed as x, y pairs in row order, so the indices that come back are rows of
    // points.
    mTriangles = Platform::Delaunay::Triangulate(plane);
}

int CPCAMap::Synthesize(double* values, double x, double y) const
{
    const Eigen::MatrixXd& points = mPoints->points;
    const Eigen::Index k = points.cols();
    if (k < 2)
        return -1;
    const Eigen::Index xc = k - 1;
    const Eigen::Index yc = k - 2;
    const double px = mXMin + (mXMax - mXMin) * x;
    const double py = mYMin + (mYMax - mYMin) * y;
    // x and y are shares of the box. When no triangle is found, the other entries of values keep
    // what the caller passed and are taken as components below.
    values[xc] = px;
    values[yc] = py;
    int nearest = -1;
    for (std::size_t t = 0; t + 2 < mTriangles.size(); t += 3)
    {
        const auto t0 = static_cast<Eigen::Index>(mTriangles[t]);
        const auto t1 = static_cast<Eigen::Index>(mTriangles[t + 1]);
        const auto t2 = static_cast<Eigen::Index>(mTriangles[t + 2]);
        const double x0 = points(t0, xc), y0 = points(t0, yc);
        const double x1 = points(t1, xc), y1 = points(t1, yc);
        const double x2 = points(t2, xc), y2 = points(t2, yc);
        // Barycentric weights: for the vertices (0, 0), (1, 0), (0, 1) and the position (0.25,
        // 0.25), d is 1 and the weights are 0.5, 0.25 and 0.25.
        const double d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        double l0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / d;
        double l1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / d;
        double l2 = 1.0 - l0 - l1;
        if (std::fabs(l2) < 1e-6)
            l2 = 0.0;
        // A position exactly on a vertex or an edge rounds to weights a hair outside [0, 1]:
        // those still belong to the triangle. A NaN weight (a flat triangle) never does.
        constexpr double kEdge = 1e-9;
        auto snap = [](double& l) {
            if (l < 0.0 && l > -kEdge)
                l = 0.0;
            else if (l > 1.0 && l < 1.0 + kEdge)
                l = 1.0;
        };
        snap(l0);
        snap(l1);
        auto within = [](double l) { return l >= 0.0 && l <= 1.0; };
        if (!within(l0) || !within(l1) || !within(l2))
            continue;
        for (Eigen::Index j = 0; j + 2 < k; ++j)
            values[j] = l0 * points(t0, j) + l1 * points(t1, j) + l2 * points(t2, j);
        // The vertex with the largest weight; an index past the observations is a corner of the
        // box.
        nearest = static_cast<int>(l1 > l0 && l1 > l2 ? t1 : l2 > l0 ? t2 : t0);
        break;
    }
    const Eigen::Map<Eigen::RowVectorXd> row(values, k);
    // Kept apart from values, which row still reads.
    const Eigen::RowVectorXd back = row * mModel.GetData().transposed;
    for (Eigen::Index j = 0; j < k; ++j)
        values[j] = back[j];
    return nearest;
}

// The way back from Synthesize, except that values is left holding components, not variables. x
// and y are not clamped, so a set outside the box gives a share below 0 or above 1; a box without
// width or height gives 0 for both.
void CPCAMap::Project(double* values, double& x, double& y) const
{
    const Eigen::Index k = mPoints->points.cols();
    if (k < 2)
        return;
    const Eigen::Map<Eigen::RowVectorXd> row(values, k);
    const Eigen::RowVectorXd components = row * mModel.GetData().vectors;
    for (Eigen::Index j = 0; j < k; ++j)
        values[j] = components[j];
    x = 0;
    y = 0;
    if (mXMin != mXMax && mYMin != mYMax)
    {
        x = (values[k - 1] - mXMin) / (mXMax - mXMin);
        y = (values[k - 2] - mYMin) / (mYMax - mYMin);
    }
}

} // namespace Velmor::AppEngine::ModelActions
