#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Velmor::AppEngine::ModelActions
{

/** n observations of k variables and their principal components (the eigenvectors of the
    scatter matrix, eigenvalues increasing). Eigen stays inside the implementation. */
class CPCAModel
{
public:
    CPCAModel();
    ~CPCAModel();
    CPCAModel(const CPCAModel& other);
    CPCAModel& operator=(const CPCAModel& other);

    int GetVariablesCount() const { return mVariables; }
    /** A different count clears the table. */
    void SetVariablesCount(int count);
    void Clear();
    /** One observation of k values. */
    void AddValues(const double* values);
    int GetRowCount() const;
    int GetColumnCount() const;
    /** Column-major, rows times columns values. */
    const double* GetTable() const;
    /** Resizes the table, keeping the overlapping block; new cells are 0. */
    void ResizeTable(int rows, int columns);
    double* GetTableForChange();
    bool NeedsComputing() const { return mNeedsComputing; }

    void Compute();
    /** The share of the total variance the count largest components carry; 0 without results. */
    double GetExplainedVariance(int count) const;
    /** X times V, each column scaled to [0, 1] (unscaled when no column varies); n x k,
        column-major. */
    std::vector<double> GetNormalizedProjection() const;
    bool HasSameTable(const CPCAModel& other) const;

    struct SData;
    const SData& GetData() const { return *mData; }

private:
    std::unique_ptr<SData> mData;
    int mVariables = 0;
    bool mNeedsComputing = true;
};

/** The plane of the first two components, triangulated with the observations and the four
    corners of their box, converting between a position and a full set of variables. */
class CPCAMap
{
public:
    explicit CPCAMap(const CPCAModel& model);
    ~CPCAMap();
    CPCAMap(const CPCAMap&) = delete;
    CPCAMap& operator=(const CPCAMap&) = delete;

    void Build();
    /** values: k entries; the index of the nearest map point of the triangle that holds the
        position, or -1. */
    int Synthesize(double* values, double x, double y) const;
    void Project(double* values, double& x, double& y) const;
    std::size_t GetTriangleCount() const { return mTriangles.size() / 3; }
    int GetPointCount() const;

private:
    struct SPoints;
    const CPCAModel& mModel;
    std::unique_ptr<SPoints> mPoints;
    double mXMin = 0, mXMax = 0, mYMin = 0, mYMax = 0;
    std::vector<std::size_t> mTriangles;
};

} // namespace Velmor::AppEngine::ModelActions
