// Layout trees (built from skins and changed through published parameters): a tree of rows,
// columns, stacks, reflowing groups and tables with any sizes, margins, spacings, limits, flex,
// relative sizes, scalings and offsets, values that are not finite among them, is laid out
// without a crash or undefined behaviour; laying it out again with nothing changed changes
// nothing (checked while every size and position stays well inside the 32-bit range, where the
// pixel arithmetic does not saturate, and in trees without reflow: a reflowing group wraps at its
// current width, which its previous pass set, so it settles over passes); leaves destroyed while
// in their groups leave them.
#include "Common/Velmor/Layout/LayoutTestCells.h"
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Layout/CGroupLayoutCell.h"
#include "Velmor/Layout/CTableLayoutCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace Velmor;
using namespace Velmor::Layout;

namespace
{

using CFuzzLeaf = Velmor::Layout::Testing::CNaturalCell;

// Entry for one cell of the tree under test. The list runs in build order, the root first and a
// parent ahead of its children, and the helpers below refer to cells by index into it. Its
// pointers own nothing, so a cell that is destroyed must be erased here as well.
struct SNode
{
    ILayoutCell* cell;
    bool leaf;
};

// The root is depth 0 and Build starts at depth 1, so nested groups and tables sit at depths 1 to
// 3, and depth 4 holds leaves.
constexpr int kMaxDepth = 4;
// A soft limit: once 48 cells are listed Build makes leaves, but groups still being filled go on
// adding their remaining children, so the list can grow past it.
constexpr std::size_t kMaxCells = 48;

// The first byte picks the range: below 200 gives 0 to 119, 200 to 239 gives -128 to 127, and the
// rest any 32-bit integer. Bytes 10 and 130 give 130 % 120 = 10. Ordinary sizes dominate, so that
// extremes do not keep the stability check from running.
int Pixels(Fuzz::CByteReader& reader)
{
    const uint8_t kind = reader.Byte();
    if (kind < 200)
        return reader.Byte() % 120;
    if (kind < 240)
        return reader.Value<int8_t>();
    return reader.Value<int32_t>(); // extremes
}

// Works like Pixels: below 200 gives 0.0 to 4.0 in tenths, and 200 to 229 gives -32 to 31.75 in
// quarters. Bytes 10 and 66 give 66 % 41 = 25, so 2.5.
double Real(Fuzz::CByteReader& reader)
{
    const uint8_t kind = reader.Byte();
    if (kind < 200)
        return (reader.Byte() % 41) / 10.0;
    if (kind < 230)
        return reader.Value<int8_t>() / 4.0;
    return reader.Value<double>(); // any bit pattern: NaN, infinities, extremes
}

// One byte flags which options are set; an option whose bit is clear keeps its default and
// consumes no input.
CLayoutOptions Options(Fuzz::CByteReader& reader)
{
    CLayoutOptions options;
    const uint8_t set = reader.Byte();
    if (set & 1)
        options.SetHAlign(reader.Byte() % 4);
    if (set & 2)
        options.SetVAlign(reader.Byte() % 4);
    if (set & 4)
        options.SetHPosition(Pixels(reader));
    if (set & 8)
        options.SetVPosition(Pixels(reader));
    // Dividing by 4 brings the common range of 0 to 4 down to fractions from 0 to 1.
    if (set & 16)
        options.SetWidth(static_cast<float>(Real(reader) / 4.0));
    if (set & 32)
        options.SetHeight(static_cast<float>(Real(reader) / 4.0));
    if (set & 64)
        options.SetFlex(static_cast<float>(Real(reader)));
    return options;
}

void Common(Fuzz::CByteReader& reader, ILayoutCell& cell)
{
    const uint8_t set = reader.Byte();
    if (set & 1)
        cell.SetScaling(Real(reader));
    // A braced list is evaluated left to right, so the width is read before the height. Minimum
    // and maximum are drawn independently, and a minimum may exceed its maximum.
    if (set & 2)
        cell.SetMinSize({Pixels(reader), Pixels(reader)});
    if (set & 4)
        cell.SetMaxSize({Pixels(reader), Pixels(reader)});
    if (set & 8)
        cell.SetDisplayed(false);
    if (set & 16)
        cell.SetOffset({Pixels(reader), Pixels(reader)});
}

// Builds one cell and, by recursion, what it contains, and returns it for the caller to attach.
// Each cell is listed before its children are built, which puts parents first in nodes.
ILayoutCell* Build(Fuzz::CByteReader& reader, int depth, std::vector<SNode>& nodes)
{
    // At either limit the kind is forced to leaf and no byte is read for it.
    const int kind = depth >= kMaxDepth || nodes.size() >= kMaxCells ? 0 : reader.Byte() % 3;
    ILayoutCell* cell = nullptr;
    if (kind == 0)
    {
        cell = new CFuzzLeaf(Core::C2DSize{Pixels(reader), Pixels(reader)});
        nodes.push_back({cell, true});
    }
    else if (kind == 1)
    {
        auto* group = new CGroupLayoutCell(Pixels(reader), Pixels(reader), Pixels(reader), Pixels(reader),
                                           Pixels(reader), reader.Byte() % 4);
        nodes.push_back({group, false});
        const uint8_t flags = reader.Byte();
        group->SetReflow((flags & 1) != 0);
        group->SetFlip((flags & 2) != 0);
        group->SetFit((flags & 4) != 0, (flags & 8) != 0);
        group->SetInternalAlign(reader.Byte() % 4, reader.Byte() % 4);
        if (flags & 16)
            group->SetSpacingFlex(Real(reader));
        const int children = reader.Byte() % 5;
        // The loop also ends when the input runs out, so a group may hold fewer children than
        // drawn, or none.
        for (int i = 0; i < children && !reader.IsEmpty(); ++i)
        {
            ILayoutCell* child = Build(reader, depth + 1, nodes);
            group->AddCell(child, Options(reader), 1);
        }
        cell = group;
    }
    else
    {
        auto* table = new CTableLayoutCell(Pixels(reader), Pixels(reader), Pixels(reader), Pixels(reader),
                                           Pixels(reader), Pixels(reader));
        nodes.push_back({table, false});
        const uint8_t flags = reader.Byte();
        table->SetFit((flags & 1) != 0, (flags & 2) != 0);
        table->SetInternalAlign(reader.Byte() % 4, reader.Byte() % 4);
        const int rows = reader.Byte() % 4;
        for (int row = 0; row < rows && !reader.IsEmpty(); ++row)
        {
            CTableLayoutCell::SRowOptions options;
            const uint8_t set = reader.Byte();
            if (set & 1)
                options.relativeHeight = Real(reader) / 4.0;
            if (set & 2)
                options.height = Pixels(reader);
            if (set & 4)
                options.flex = Real(reader);
            // AddCell is given no row number, so the row has to be added before the cells meant
            // for it.
            table->AddRow(options);
            const int cells = reader.Byte() % 4;
            for (int i = 0; i < cells && !reader.IsEmpty(); ++i)
            {
                ILayoutCell* child = Build(reader, depth + 1, nodes);
                table->AddCell(child, Options(reader), 1);
            }
        }
        cell = table;
    }
    // Runs after the children are attached, so a group or table gets these settings already
    // filled.
    Common(reader, *cell);
    return cell;
}

struct SPlacement
{
    Core::C2DSize size;
    Core::C2DPoint position;
    Core::C2DDoubleVector absolute;
};

// Placement i belongs to nodes[i], so two snapshots can be compared only if the list did not
// change between them.
std::vector<SPlacement> Snapshot(const std::vector<SNode>& nodes)
{
    std::vector<SPlacement> placements;
    for (const SNode& node : nodes)
    {
        // The result is used without a null check: every listed cell must derive from CLayoutCell.
        auto* cell = dynamic_cast<CLayoutCell*>(node.cell);
        placements.push_back({cell->GetSize(), cell->GetPosition(), cell->GetAbsolutePosition()});
    }
    return placements;
}

/** Far from where the pixel arithmetic saturates, and without reflow. */
bool Moderate(const std::vector<SNode>& nodes, const std::vector<SPlacement>& placements)
{
    // A single reflowing group rules out the whole tree, since its size can move cells elsewhere.
    for (const SNode& node : nodes)
    {
        auto* group = dynamic_cast<CGroupLayoutCell*>(node.cell);
        if (group != nullptr && group->IsReflow())
            return false;
    }
    // 2^24 is 16777216, a factor of 128 below the 32-bit limit, which leaves headroom for sums of
    // sizes and positions.
    constexpr int kLimit = 1 << 24;
    auto moderate = [](int value) { return value > -kLimit && value < kLimit; };
    for (const SPlacement& placement : placements)
    {
        if (!moderate(placement.size.width) || !moderate(placement.size.height) || !moderate(placement.position.x) ||
            !moderate(placement.position.y))
            return false;
    }
    return true;
}

// NaN is unequal to itself, so without the second test an unchanged NaN coordinate would count as
// a move.
bool Same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Compares the snapshots cell by cell. At a mismatch it prints the whole tree, with the offending
// cell starred, before it reports the failure.
void ExpectStable(const std::vector<SNode>& nodes, const std::vector<SPlacement>& before,
                  const std::vector<SPlacement>& after)
{
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        if (!(before[i].size == after[i].size) || !(before[i].position == after[i].position) ||
            !Same(before[i].absolute.x, after[i].absolute.x) || !Same(before[i].absolute.y, after[i].absolute.y))
        {
            for (std::size_t k = 0; k < nodes.size(); ++k)
            {
                const ILayoutCell* parent = nodes[k].cell->GetParent();
                // A parent that is not in the list leaves the index at nodes.size(): in a tree of
                // 12 cells it prints as 12.
                std::size_t parentIndex = 0;
                while (parentIndex < nodes.size() && nodes[parentIndex].cell != parent)
                    ++parentIndex;
                auto* group = dynamic_cast<CGroupLayoutCell*>(nodes[k].cell);
                std::fprintf(stderr, "%s%s%s ", nodes[k].cell->IsDisplayed() ? "" : "hidden ",
                             group != nullptr && group->IsReflow() ? "reflow " : "",
                             group != nullptr ? (group->GetLayoutType() == ELayoutType::Horizontal ? "row " : group->GetLayoutType() == ELayoutType::Vertical ? "column " : "other ") : "");
                std::fprintf(stderr, "%zu%s %s parent %zu: size %d x %d at %d, %d -> size %d x %d at %d, %d\n", k,
                             k == i ? " *" : "", nodes[k].leaf ? "leaf" : (dynamic_cast<CTableLayoutCell*>(nodes[k].cell) ? "table" : "group"),
                             parentIndex, before[k].size.width, before[k].size.height, before[k].position.x,
                             before[k].position.y, after[k].size.width, after[k].size.height, after[k].position.x,
                             after[k].position.y);
            }
            Fuzz::Fail("LayoutTree", "a second layout with nothing changed moved or resized a cell");
        }
    }
}

} // namespace

// Builds a tree, checks that a repeated layout is stable, then spends the remaining input on
// changes and checks again.
VELMOR_FUZZ_TARGET(LayoutTree)
{
    Fuzz::CByteReader reader(data, size);
    std::vector<SNode> nodes;
    auto root = std::make_unique<CGroupLayoutCell>(Pixels(reader), Pixels(reader), Pixels(reader), Pixels(reader),
                                                   Pixels(reader), reader.Byte() % 3);
    // Listed as no leaf, the root cannot be destroyed by the change loop, so nodes stays non-empty
    // and the modulo by its size is valid.
    nodes.push_back({root.get(), false});
    const int children = 1 + reader.Byte() % 4;
    for (int i = 0; i < children && !reader.IsEmpty(); ++i)
        root->AddCell(Build(reader, 1, nodes), Options(reader), 1);

    // The first snapshot follows with no Update between, so this call has to lay out the tree for
    // the comparison to hold.
    root->SetLayoutEnabled(true, true);
    const std::vector<SPlacement> first = Snapshot(nodes);
    root->Update();
    if (Moderate(nodes, first))
        ExpectStable(nodes, first, Snapshot(nodes));

    // Changes through the setters the published parameters use, then a second check.
    while (!reader.IsEmpty())
    {
        const std::size_t index = reader.Byte() % nodes.size();
        ILayoutCell* cell = nodes[index].cell;
        switch (reader.Byte() % 8)
        {
        case 0: cell->SetScaling(Real(reader)); break;
        case 1: cell->SetFixedWidth({Pixels(reader), 0}); break;
        case 2: cell->SetFixedHeight({0, Pixels(reader)}); break;
        case 3: cell->SetDisplayed(reader.Bool()); break;
        case 4: cell->SetMinSize({Pixels(reader), Pixels(reader)}); break;
        case 5: cell->SetOffset({Pixels(reader), Pixels(reader)}); break;
        case 6:
            if (auto* group = dynamic_cast<CGroupLayoutCell*>(cell))
                group->SetSpacing(Pixels(reader));
            break;
        default:
            if (nodes[index].leaf)
            {
                // A leaf destroyed while in its group (a sub-skin unloading first) leaves it.
                delete cell;
                // Drops the dangling pointer. Later entries move down one index, so snapshots
                // taken before this no longer match the list.
                nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(index));
            }
            break;
        }
    }
    // This pass absorbs the changes; the one after the snapshot must then alter nothing.
    root->Update();
    const std::vector<SPlacement> changed = Snapshot(nodes);
    root->Update();
    if (Moderate(nodes, changed))
        ExpectStable(nodes, changed, Snapshot(nodes));
    return 0;
}
