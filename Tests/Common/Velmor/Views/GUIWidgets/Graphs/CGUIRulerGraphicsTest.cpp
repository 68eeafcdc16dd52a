/*
 * Calls the ruler's label placement directly, and draws whole rulers into bitmaps to check both
 * what is written and where the ink lands. SLabelLog listens to the text viewer through which a
 * ruler writes its labels, so a drawing fills a list of strings in label order while DrawInto
 * hands back the pixels. The log has to be attached before the drawing and detached before the
 * ruler goes. InkRuns and Decimals turn pixels and strings into label lengths and digit counts,
 * which the last test compares with text measured in the ruler's own font.
 */
#include "Common/Velmor/Views/GUIWidgets/GraphTestSupport.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <limits>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{
namespace RulerCases
{

using Core::C2DSize;
using Testing::AxisInfo;
using Testing::DrawInto;
using Testing::SDrawn;

/** The texts the ruler writes, in order. */
struct SLabelLog
{
    // The viewer is held by reference, so a log must be declared after its ruler and be destroyed
    // before it.
    explicit SLabelLog(CGUIRulerGraphics& ruler) : text(ruler.GetLabelText())
    {
        // Members are initialised before this body runs, so command is ready here although it is
        // declared last.
        text.GetValueChangedEventProvider()->AddListener(command);
    }
    // Detaches before command is destroyed; otherwise the provider would be left with a listener
    // that no longer exists.
    ~SLabelLog() { text.GetValueChangedEventProvider()->PurgeListener(&command); }
    void Record() { texts.emplace_back(text.GetValue()); }
    Controls::CParamTextViewer& text;
    std::vector<std::string> texts;
    Core::TCommand<SLabelLog> command{this, &SLabelLog::Record};
};

TEST(CGUIRulerGraphicsTests, LabelsSitAtTheStepsInsideTheMargins)
{
    // The range covers length − 2 × margin − 1 pixels, here 100 − 8 − 1 = 91. With false the count
    // runs back from the far end: 100 − 4 = 96 for 0 and 96 − 91 = 5 for 1. With true it runs
    // forward: 4, then 4 + 91 = 95.
    EXPECT_EQ(CGUIRulerGraphics::LabelPixel(0.0, false, 100, 4), 96.0);
    EXPECT_EQ(CGUIRulerGraphics::LabelPixel(1.0, false, 100, 4), 5.0);
    EXPECT_EQ(CGUIRulerGraphics::LabelPixel(0.0, true, 100, 4), 4.0);
    EXPECT_EQ(CGUIRulerGraphics::LabelPixel(1.0, true, 100, 4), 95.0);
    EXPECT_EQ(CGUIRulerGraphics::LabelPixel(0.5, true, 101, 0), 50.0);

    // Five positions lie 1 / (5 − 1) = 0.25 apart. Quarters are exact in binary, so the visited
    // values can be compared without a tolerance.
    std::vector<double> visited;
    ForEachRulerLabel(0.5, 5.0, 100.0, [&](double p) { visited.push_back(p); });
    EXPECT_EQ(visited, (std::vector<double>{0.5, 0.75, 1.0, 0.25, 0.0})) << "origin, upwards, then downwards";
}

TEST(CGUIRulerGraphicsTests, LabelsAreBoundedWhateverTheAxis)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double origin, count, length;
        // The upper limit on callbacks. For 11 positions the step is 0.1, so the accepted range of
        // −0.5 to 1.5 holds 21 steps, and 22 leaves one to spare.
        int most;
    } cases[] = {
        {0.0, 2147483647.0, 100.0, 30}, // thinned to one every 4 pixels
        {-1e9, 11.0, 100.0, 22},        // far origin: only the steps over the axis
        {1e9, 11.0, 100.0, 22},
        {1e300, 11.0, 100.0, 0},
        {kNaN, 11.0, 100.0, 0},
        {0.0, kNaN, 100.0, 0},
        {0.0, 11.0, -7.0, 4}, // margins larger than the ruler
    };
    for (const auto& c : cases)
    {
        int labels = 0;
        ForEachRulerLabel(c.origin, c.count, c.length, [&](double p) {
            // Half an axis of overshoot is accepted on either side. A NaN position fails too,
            // since its comparisons are false.
            EXPECT_TRUE(p >= -0.5 && p <= 1.5);
            ++labels;
        });
        EXPECT_LE(labels, c.most) << c.origin << " " << c.count << " " << c.length;
    }
    int labels = 0;
    // Counting back from −1e9 costs precision, so steps are accepted up to half a step (0.05)
    // outside the axis. That still separates the 11 steps 0, 0.1 … 1 from the neighbours at −0.1
    // and 1.1.
    ForEachRulerLabel(-1e9, 11.0, 100.0, [&](double p) { labels += p >= -0.05 && p <= 1.05 ? 1 : 0; });
    EXPECT_EQ(labels, 11) << "the far origin's steps over the axis are all labelled";
}

TEST(CGUIRulerGraphicsTests, ARulerWritesTheAxisValuesInItsFormat)
{
    // The arguments are minimum, maximum and origin. With the origin at the maximum there is
    // nothing above it, so the labels are written downwards: 10, 5, 0.
    Objects::CParamInfo info = AxisInfo(0, 10, 10);
    info.SetUnit("dB");
    CGUIRuler ruler(&info);
    EXPECT_FALSE(ruler.IsMouseSensitive());
    ruler.GetConfig().SetPositionsCount(3);
    ruler.SetSize(C2DSize(200, 20));
    CGUIRulerGraphics& g = ruler.GetRulerGraphics();
    g.SetTextCentered(false);
    g.SetColor({0, 0, 0});
    // Attached before the first drawing, so the log also catches the text change made when the
    // axis info is copied, ahead of the three labels.
    SLabelLog log(g);
    const SDrawn drawn = DrawInto(ruler.GetGraphics());
    ASSERT_EQ(log.texts.size(), 4u);
    EXPECT_EQ(log.texts[0], "0.00 dB") << "copying the axis info brings its unit";
    // Drops the entry that is no label, so that the indices below match the label order.
    log.texts.erase(log.texts.begin());
    EXPECT_NE(log.texts[0].find("10"), std::string::npos) << "the origin first";
    EXPECT_NE(log.texts[1].find('5'), std::string::npos);
    EXPECT_NE(log.texts[2].find('0'), std::string::npos);
    // True if some pixel in the columns from (inclusive) to to (exclusive) is painted, at whatever
    // height.
    const auto inkIn = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < drawn.height; ++y)
                if (drawn.Painted(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(0, 12)) << "the label of 0 starts at 0";
    EXPECT_TRUE(inkIn(100, 112)) << "the middle label starts at 100";
    EXPECT_FALSE(inkIn(60, 96)) << "nothing between the labels";
    Testing::WriteScreenshot("ruler-horizontal.png", {&drawn}, 3);
    // Starts from a height well above the text's, so that the fit has to shrink the ruler and a
    // call without effect would fail.
    ruler.SetSize(C2DSize(200, 60));
    g.FitHeightToText();
    EXPECT_EQ(ruler.GetSize().width, 200) << "fitting keeps the width";
    EXPECT_GT(ruler.GetSize().height, 5);
    EXPECT_LT(ruler.GetSize().height, 60) << "and takes the text's height";

    CGUIRuler none(nullptr);
    none.SetSize(C2DSize(50, 20));
    EXPECT_EQ(DrawInto(none.GetGraphics()).PaintedCount(), 0) << "no parameter info: nothing";
}

TEST(CGUIRulerGraphicsTests, AVerticalCurveScaleLabelsTheCurveValuesUpwards)
{
    Objects::CCaptureCurve curve;
    curve.GetInfoObject().SetXInfo(AxisInfo(0, 1, 0));
    // The origin is the minimum, so the labels go up from −12 in steps of 24 / (3 − 1) = 12.
    curve.GetInfoObject().SetYInfo(AxisInfo(-12, 12, -12));
    CGUIYCurveRuler scale(&curve);
    EXPECT_EQ(scale.GetRulerGraphics().GetOrientation(), 1);
    scale.GetViewer().GetYConfig().SetPositionsCount(3);
    scale.SetSize(C2DSize(40, 100));
    CGUIRulerGraphics& g = scale.GetRulerGraphics();
    // With 100 rows and a margin of 4, the ends of the scale land on rows 96 and 5, the values the
    // ink check below relies on.
    g.SetMargin(4);
    SLabelLog log(g);
    const SDrawn drawn = DrawInto(scale.GetGraphics());
    ASSERT_EQ(log.texts.size(), 3u);
    EXPECT_NE(log.texts[0].find("-12"), std::string::npos);
    EXPECT_NE(log.texts[1].find('0'), std::string::npos);
    // "-12" also contains "12", so the sign has to be ruled out separately for the top label.
    EXPECT_EQ(log.texts[2].find('-'), std::string::npos);
    EXPECT_NE(log.texts[2].find("12"), std::string::npos);
    // Start values that fail both checks below if nothing is painted.
    int top = drawn.height, bottom = -1;
    for (int r = 0; r < drawn.height; ++r)
        for (int c = 0; c < drawn.width; ++c)
            if (drawn.Painted(c, r))
            {
                top = std::min(top, r);
                bottom = std::max(bottom, r);
            }
    // Centred labels: 12 around row 5 at the top, −12 around row 96 at the bottom.
    EXPECT_LE(top, 5);
    EXPECT_GE(bottom, 96);
    Testing::WriteScreenshot("ruler-vertical.png", {&drawn}, 3);
}

/** The runs of ink along a ruler's axis (columns of a horizontal ruler, rows of a vertical one),
    split where at least `gap` lines hold no ink: one run per label when labels keep apart. */
std::vector<std::pair<int, int>> InkRuns(const SDrawn& drawn, bool horizontal, int gap)
{
    // The same scan serves both directions: i runs along the ruler and j across it, and the two
    // are swapped when a pixel is read.
    const int length = horizontal ? drawn.width : drawn.height;
    const int across = horizontal ? drawn.height : drawn.width;
    std::vector<std::pair<int, int>> runs;
    // Starts as if a full gap had just passed, so the first inked line opens a run.
    int empty = gap;
    for (int i = 0; i < length; ++i)
    {
        bool inked = false;
        // The top byte is the pixel's alpha. Values up to 0x30 count as empty, so faint
        // antialiased edges neither lengthen a run nor join two labels.
        for (int j = 0; j < across && !inked; ++j)
            inked = (drawn.At(horizontal ? i : j, horizontal ? j : i) >> 24) > 0x30;
        if (!inked)
        {
            ++empty;
            continue;
        }
        if (empty >= gap || runs.empty())
            runs.emplace_back(i, i);
        // Both ends are inclusive. Shorter gaps are bridged: with a gap of 4, ink on 3, 4, 7 and 8
        // gives the single run 3 to 8.
        runs.back().second = i;
        empty = 0;
    }
    return runs;
}

/** Digits after the decimal point of a label ("12.50 dB" has 2). */
int Decimals(const std::string& text)
{
    const std::size_t point = text.find('.');
    if (point == std::string::npos)
        return 0;
    int digits = 0;
    // The cast is needed because std::isdigit is undefined for negative char values, which
    // non-ASCII bytes such as those of a unit can be.
    for (std::size_t i = point + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i)
        ++digits;
    return digits;
}

// Every label is whole inside the ruler, apart from its neighbours, and in the format of the
// others: the ink of each label is one run of the length its text measures, none touches an end.
TEST(CGUIRulerGraphicsTests, LabelsStayWholeInsideTheRulerApartAndInOneFormat)
{
    const struct
    {
        const char* name;
        double min, max;
        int positions;
        int width, height;
        bool horizontal, centred;
        int margin;
    } cases[] = {
        {"ruler-labels-wide-values.png", 0, 1000, 9, 201, 16, true, true, 0},
        {"ruler-labels-panel-x.png", 0, 100, 6, 201, 16, true, true, 0},
        {"ruler-labels-left-aligned.png", 0, 10, 3, 200, 20, true, false, 0},
        {"ruler-labels-panel-y.png", -12, 12, 5, 40, 101, false, true, 0},
        {"ruler-labels-margin-y.png", -12, 12, 3, 40, 100, false, true, 4},
        {"ruler-labels-dense-y.png", 0, 1, 21, 40, 101, false, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Objects::CParamInfo info = AxisInfo(c.min, c.max, c.min);
        CGUIRuler ruler(&info);
        ruler.GetConfig().SetPositionsCount(c.positions);
        ruler.SetSize(C2DSize(c.width, c.height));
        CGUIRulerGraphics& g = ruler.GetRulerGraphics();
        g.SetOrientation(c.horizontal ? 0 : 1);
        g.SetTextCentered(c.centred);
        g.SetMargin(c.margin);
        g.SetColor({0, 0, 0});
        SLabelLog log(g);
        const SDrawn drawn = DrawInto(ruler.GetGraphics());
        Testing::WriteScreenshot(c.name, {&drawn}, 3);
        // The last text is the reference for the whole log, so one label with shortened decimals
        // is enough to fail.
        for (const std::string& text : log.texts)
            EXPECT_EQ(Decimals(text), Decimals(log.texts.back())) << text;

        // The ink length of each step's text ("%.2f", the parameter's format), in the ruler's font.
        Graphics::CDIBBitmap scratch(C2DSize(2, 2), 32);
        // This surface is used for measuring alone and nothing is drawn on it, so 2 × 2 pixels are
        // enough.
        std::unique_ptr<Graphics::IDrawSurface> measuring(scratch.CreateDrawSurface());
        measuring->GetFont().SelectFont(&g.GetTextDrawer().GetFont());
        const auto inkLength = [&](double value) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f", value);
            const Core::C2DDoubleRectangle ink = measuring->GetFont().GetTextExtents(text, Graphics::kTextBoundaries);
            return c.horizontal ? ink.width : ink.height;
        };
        std::vector<double> inkLengths;
        // The value of each step, from minimum to maximum: −12 to 12 in 5 positions gives −12, −6,
        // 0, 6, 12.
        for (int k = 0; k < c.positions; ++k)
            inkLengths.push_back(inkLength(c.min + (c.max - c.min) * k / (c.positions - 1)));
        // The gap must exceed the blank columns between the characters of one label, yet stay
        // below the space between two labels. Down a vertical ruler the characters share their
        // rows, so 2 is enough.
        const auto runs = InkRuns(drawn, c.horizontal, c.horizontal ? 4 : 2);
        if (runs.size() < 2)
        {
            // Leaves this case before front() and back() are used on what may be an empty list,
            // and lets the remaining cases run.
            ADD_FAILURE() << "the two ends at least, apart: " << runs.size() << " run of ink";
            continue;
        }
        const int length = c.horizontal ? c.width : c.height;
        EXPECT_GT(runs.front().first, 0) << "the first label is not cut by the ruler's edge";
        EXPECT_LT(runs.back().second, length - 1) << "nor the last";
        for (const auto& run : runs)
        {
            const int inked = run.second - run.first + 1;
            // The run may match the text of whichever step, since the ruler is free to leave
            // labels out. The 2.5 pixels absorb antialiasing and rounding at both ends.
            const bool whole = std::any_of(inkLengths.begin(), inkLengths.end(),
                                           [&](double ink) { return std::abs(inked - ink) <= 2.5; });
            EXPECT_TRUE(whole) << "a run of " << inked << " pixels from " << run.first
                               << " is no whole label: cut, or run into its neighbour";
        }
        // The ends of the range are labelled: the minimum first along a horizontal ruler, last
        // down a vertical one.
        const auto& minimumRun = c.horizontal ? runs.front() : runs.back();
        const auto& maximumRun = c.horizontal ? runs.back() : runs.front();
        EXPECT_NEAR(minimumRun.second - minimumRun.first + 1, inkLength(c.min), 2.5);
        EXPECT_NEAR(maximumRun.second - maximumRun.first + 1, inkLength(c.max), 2.5);
    }
}

} // namespace RulerCases
} // namespace Velmor::DataModel::GUIWidgets
