/*
 * Times a layout pass over a tree of 1001 cells in two situations, and measures both against a
 * hand-written calculation on plain arrays. STree builds the cells once per benchmark, outside the
 * timed loop. The array version takes its widths and flex factors from the same two functions as
 * the tree, which keeps the workloads comparable, so a change to the tree's sizes or flex has to
 * be made there too. The pairs to be compared are registered during static initialisation, before
 * main hands over to the ratio runner.
 */
#include "Common/Velmor/Layout/LayoutTestCells.h"
#include "Support/RatioReporter.h"
#include "Velmor/Layout/CGroupLayoutCell.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Velmor;
using namespace Velmor::Layout;
using VelmorBench::AddRatio;

namespace
{

constexpr int kRows = 25;
constexpr int kColumns = 39; // 25 rows of 39 leaves, the rows and the column: 1001 cells
constexpr int kWidth = 4000;
constexpr int kHeight = 1000;
constexpr int kSpacing = 2;

// Runs a benchmark three times and reports only the aggregates, such as mean and median, instead
// of the single runs.
void Repeated(benchmark::internal::Benchmark* b)
{
    b->Repetitions(3)->ReportAggregatesOnly(true);
}

// Spreads natural widths over 10 to 49 without a random source, so runs repeat exactly. Row 5,
// column 3 gives 10 + (35 + 9) % 40 = 14.
int LeafWidth(int row, int column)
{
    return 10 + (row * 7 + column * 3) % 40;
}

// Even columns grow and odd ones keep their natural width; with 39 columns, 20 leaves in a row
// share its free space.
float LeafFlex(int column)
{
    return column % 2 == 0 ? 1.0f : 0.0f;
}

using CLeaf = Velmor::Layout::Testing::CNaturalCell;

struct STree
{
    STree() : root(kWidth, kHeight, 0, 0, kSpacing, static_cast<int32_t>(ELayoutType::Vertical))
    {
        root.SetFit(false, false);
        for (int row = 0; row < kRows; ++row)
        {
            auto* line = new CGroupLayoutCell(0, 0, 0, 0, kSpacing, static_cast<int32_t>(ELayoutType::Horizontal));
            for (int column = 0; column < kColumns; ++column)
            {
                auto* leaf = new CLeaf(LeafWidth(row, column), 20);
                CLayoutOptions options;
                options.SetFlex(LeafFlex(column));
                line->AddCell(leaf, options, 1);
                leaves.push_back(leaf);
            }
            CLayoutOptions lineOptions;
            // Equal flex for the rows; the array version mirrors this by adding 1.0 per row to
            // rowFlex.
            lineOptions.SetFlex(1.0f);
            lineOptions.SetHAlign(0);
            root.AddCell(line, lineOptions, 1);
        }
        root.SetLayoutEnabled(true, true);
    }

    CGroupLayoutCell root;
    // Plain pointers into the tree for picking out a leaf, in row order: the leaf at (row, column)
    // is at row * kColumns + column.
    std::vector<CLeaf*> leaves;
};

void BM_Layout_Full(benchmark::State& state)
{
    STree tree;
    for (auto _ : state)
    {
        tree.root.Update();
        benchmark::DoNotOptimize(tree.leaves.back()->GetPosition());
    }
}
BENCHMARK(BM_Layout_Full)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_Layout_OneLeafChanged(benchmark::State& state)
{
    STree tree;
    // Index 39 * 12 + 1 = 469, which is row 12, column 1. That column is odd, so the leaf has no
    // flex of its own.
    CLeaf* leaf = tree.leaves[kColumns * (kRows / 2) + 1];
    int width = 10;
    for (auto _ : state)
    {
        // Alternates 11, 10, 11 and so on, so no pass sets the width it already has. The loop
        // never calls Update, so whatever relayout is timed comes from the calls below.
        width = width == 10 ? 11 : 10;
        leaf->SetNatural({width, 20});
        benchmark::DoNotOptimize(tree.leaves.back()->GetPosition());
    }
}
BENCHMARK(BM_Layout_OneLeafChanged)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

/** The same positions from arrays: measure each row, share the free space by flex with the
    carried remainder, then place. */
void BM_Ref_TwoPassArrays(benchmark::State& state)
{
    std::vector<int> widths(kRows * kColumns);
    std::vector<float> flex(kColumns);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            widths[row * kColumns + column] = LeafWidth(row, column);
    for (int column = 0; column < kColumns; ++column)
        flex[column] = LeafFlex(column);
    std::vector<int> x(kRows * kColumns);
    std::vector<int> y(kRows);
    std::vector<int> sized(kRows * kColumns);
    for (auto _ : state)
    {
        // Pass 1: natural sizes of the rows and the column.
        double rowFlex = 0.0;
        int contentHeight = 0;
        for (int row = 0; row < kRows; ++row)
        {
            contentHeight += 20 + (row > 0 ? kSpacing : 0);
            rowFlex += 1.0;
        }
        // The free height per unit of flex: 25 rows of 20 and 24 gaps of 2 make 548, and (1000 -
        // 548) / 25 = 18.08.
        const double rowRatio = (kHeight - contentHeight) / rowFlex;
        // Pass 2: heights, widths with flex, positions.
        double rowRemainder = 0.0;
        int top = 0;
        for (int row = 0; row < kRows; ++row)
        {
            const double rowShare = rowRatio + rowRemainder;
            const int grown = static_cast<int>(rowShare + 0.5);
            // Carrying the rounding error keeps the sum of the rows exact. Shares of 18.08 round
            // to 18 until the carry reaches 0.48; row 6 then has 18.56, grows by 19 and carries
            // -0.44.
            rowRemainder = rowShare - grown;
            y[row] = top;
            top += 20 + grown + kSpacing;
            int content = 0;
            double total = 0.0;
            for (int column = 0; column < kColumns; ++column)
            {
                content += widths[row * kColumns + column] + (column > 0 ? kSpacing : 0);
                total += flex[column];
            }
            // Row 0 has 1209 pixels of content, so its ratio is (4000 - 1209) / 20 = 139.55.
            // Column 0 gets 140 and carries -0.45, and column 2 gets 139 from 139.10. The division
            // needs at least one column with flex.
            const double ratio = (kWidth - content) / total;
            double remainder = 0.0;
            int left = 0;
            for (int column = 0; column < kColumns; ++column)
            {
                int width = widths[row * kColumns + column];
                if (flex[column] != 0.0f)
                {
                    const double share = flex[column] * ratio + remainder;
                    const int added = static_cast<int>(share + 0.5);
                    remainder = share - added;
                    width += added;
                }
                sized[row * kColumns + column] = width;
                x[row * kColumns + column] = left;
                left += width + kSpacing;
            }
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Ref_TwoPassArrays)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

const bool gRatios =
    AddRatio("layout of 1001 cells / two-pass arrays", "BM_Layout_Full", "BM_Ref_TwoPassArrays") &&
    AddRatio("relayout after one leaf / two-pass arrays", "BM_Layout_OneLeafChanged", "BM_Ref_TwoPassArrays");

} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
