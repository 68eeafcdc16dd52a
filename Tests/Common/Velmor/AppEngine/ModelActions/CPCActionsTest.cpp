/*
 * Runs the PCSynthesize and PCProject actions in a model loaded from markup. The fixture analyses
 * a small table, gives it to the model's property and keeps its own value as the reference for
 * expected positions. The tests then set parameters, execute an action by id and read the
 * parameters it should have written. They also follow how a drag on a position parameter reaches
 * the target parameters.
 */
#include "../ModelFileFixture.h"
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"

namespace Velmor::AppEngine::ModelActions
{
namespace
{

using DataModel::ICaptureParam;

// Six observations of the variables a, b and c. The index of a row is what the "near" parameter
// receives.
const std::vector<std::vector<double>> kRows = {{0.1, 0.9, 0.5}, {0.3, 0.7, 0.8}, {0.9, 0.1, 0.2},
                                                {0.6, 0.4, 0.9}, {0.2, 0.3, 0.1}, {0.8, 0.8, 0.6}};

class PCActionsTest : public Testing::CModelFileTest
{
protected:
    // The markup has to be loaded before the property can be found, and the analysis is refreshed
    // before it is handed over. The action "short" names two parameters for three variables on
    // purpose.
    void SetUp() override
    {
        ASSERT_TRUE(Load("<PROPERTY id='pca'/><PARAM id='x' max='1'/><PARAM id='y' max='1'/>"
                         "<PARAM id='a' max='1'/><PARAM id='b' max='1'/><PARAM id='c' max='1'/>"
                         "<PARAM id='near' max='100' type='integer'/>"
                         "<ACTION type='PCSynthesize' id='synth' property_id='pca' x_param_id='x' y_param_id='y' "
                         "param_ids='a;b;c' closest_item_param_id='near'/>"
                         "<ACTION type='PCSynthesize' id='short' property_id='pca' x_param_id='x' y_param_id='y' "
                         "param_ids='a;b'/>"
                         "<ACTION type='PCProject' id='project' property_id='pca' x_param_id='x' y_param_id='y' "
                         "param_ids='a;b;c'/>"))
            << Log();
        value.GetModel().SetVariablesCount(3);
        for (const auto& row : kRows)
            value.GetModel().AddValues(row.data());
        value.Refresh();
        Find<DataModel::ICaptureCustomProperty>("pca")->SetValue(value);
    }
    void Run(const char* id) { Find<DataModel::Objects::IConstAction>(id)->Execute(); }
    // The result is dereferenced unchecked, so the id must be one declared in SetUp.
    ICaptureParam& P(const char* id) { return *Find<ICaptureParam>(id); }
    /** The normalized position of a row on the map. */
    std::pair<double, double> PositionOf(const std::vector<double>& row)
    {
        std::vector<double> values = row;
        double x = 0, y = 0;
        value.GetMap().Project(values.data(), x, y);
        return {x, y};
    }
    CPCADataPropertyValue value;
};

TEST_F(PCActionsTest, SynthesisAtAFilesPointGivesItsValuesAndProjectionGivesThePointBack)
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto [x, y] = PositionOf(kRows[i]);
        P("x").SetValue(x);
        P("y").SetValue(y);
        Run("synth");
        EXPECT_NEAR(P("a").GetValue(), kRows[i][0], 1e-9);
        EXPECT_NEAR(P("b").GetValue(), kRows[i][1], 1e-9);
        EXPECT_NEAR(P("c").GetValue(), kRows[i][2], 1e-9);
        EXPECT_EQ(P("near").GetValue(), static_cast<double>(i));

        // Moves the position away first; otherwise the projection could do nothing and still pass.
        // The parameters a, b and c keep the synthesized row, which is its input.
        P("x").SetValue(0.5);
        P("y").SetValue(0.5);
        Run("project");
        EXPECT_NEAR(P("x").GetValue(), x, 1e-9);
        EXPECT_NEAR(P("y").GetValue(), y, 1e-9);
    }
    // A list that does not match the analysis changes nothing.
    P("a").SetValue(0.25);
    // Two ids against three variables: the action must not write even the two it could match.
    Run("short");
    EXPECT_EQ(P("a").GetValue(), 0.25);
}

TEST_F(PCActionsTest, ADragOnThePositionIsOneGestureOnEveryTarget)
{
    // Only x is captured here, and no action has run yet, but the target a must already be in the
    // gesture.
    P("x").BeginCapture();
    EXPECT_TRUE(P("a").IsCapturing());
    for (double x : {0.2, 0.4, 0.6})
    {
        P("x").SetValue(x);
        Run("synth");
        // A run during the drag must not end the capture on the targets; that happens with
        // EndCapture on x.
        EXPECT_TRUE(P("c").IsCapturing());
    }
    P("x").EndCapture();
    EXPECT_FALSE(P("a").IsCapturing());
    EXPECT_FALSE(P("c").IsCapturing());
    // Outside a drag, each run is a gesture of its own.
    Run("synth");
    EXPECT_FALSE(P("b").IsCapturing());
}

} // namespace
} // namespace Velmor::AppEngine::ModelActions
