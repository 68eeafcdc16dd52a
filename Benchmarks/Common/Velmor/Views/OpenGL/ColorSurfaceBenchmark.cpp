/*
 * Times a colour-mapped 128 x 128 surface drawn by the viewer against the same saddle sent as raw
 * immediate-mode quads. Both benchmarks build an SScene, so the reference draws in a context set
 * up the same way, borrowed through CBenchViewer. The viewer side asks for a frame and fetches it;
 * the reference computes heights and colours beforehand, then draws and reads the pixels back
 * within the timed loop. Either one is skipped with an error if no frame can be rendered.
 */
#include "Support/RatioReporter.h"
#include "Velmor/Views/GUIWidgets/Graphs/C3DPlotObjects.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Math/IBinaryFunction.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using namespace Velmor;
using VelmorBench::AddRatio;

// Serves both as samples per axis and as the viewer's side in pixels. The 127.0 divisors in the
// reference are this value minus one and have to change with it.
constexpr int kSide = 128;

/** A saddle over the unit square, values 0..1. */
class CSaddle final : public Math::IBinaryFunction
{
public:
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "saddle"; }
    // Corners (0,0) and (1,1) give 0.5 + 2 * 0.25 = 1, the other two give 0, and the centre gives
    // 0.5, so the whole colour range is used.
    double Evaluate(double x, double y) const override { return 0.5 + 2.0 * (x - 0.5) * (y - 0.5); }
    IBinaryFunction* Clone() const override { return new CSaddle; }
};

/** The viewer with its context reachable, so the reference runs in the same one. */
class CBenchViewer : public GUI::OpenGL::CGUI3DObjectViewer
{
public:
    using CGUI3DObjectViewer::CGUI3DObjectViewer;
    using CGUI3DObjectViewer::MakeCurrent;
    using CGUI3DObjectViewer::ReleaseCurrent;
};

/** A surface on continuous axes (128 x 128 samples) in a 128 x 128 viewer. */
struct SScene
{
    SScene() : model(new CSaddle, true)
    {
        const DataModel::Objects::CParamInfo unit(DataModel::Objects::EParamType::Real, "axis", nullptr, nullptr,
                                                  nullptr, 0.0, 1.0, 0.0);
        model.GetInfoObject().SetXInfo(unit);
        model.GetInfoObject().SetYInfo(unit);
        model.GetInfoObject().SetZInfo(unit);
        surface = new DataModel::GUIWidgets::C3DColorSurface;
        surface->GetSurfaceViewer().Connect(&model);
        surface->SetLowColor(0, 64, 255);
        surface->SetHighColor(255, 32, 0);
        auto* root = new GUI::OpenGL::C3DCompositeObject;
        // Moves the unit cube's centre to the origin, so the viewer's own translation alone sets
        // the distance.
        root->SetPosition(-0.5f, -0.5f, -0.5f);
        root->AddChild(surface, nullptr);
        viewer = std::make_unique<CBenchViewer>(root);
        viewer->SetSize(Core::C2DSize(kSide, kSide));
        viewer->SetTz(-2.0f);
    }
    // Declared before the viewer so that it is destroyed after it; the surface inside the viewer's
    // tree is connected to this model by address.
    DataModel::Objects::CCaptureSurface model;
    DataModel::GUIWidgets::C3DColorSurface* surface;
    std::unique_ptr<CBenchViewer> viewer;
};

void BM_Surface128ThroughTheViewer(benchmark::State& state)
{
    SScene scene;
    for (auto _ : state)
    {
        // SkipWithError only marks the run as failed, so the return is what leaves the loop.
        if (!scene.viewer->RenderFrame())
        {
            state.SkipWithError("no OpenGL context");
            return;
        }
        benchmark::DoNotOptimize(scene.viewer->GetFrame());
    }
}
BENCHMARK(BM_Surface128ThroughTheViewer)->Unit(benchmark::kMicrosecond);

void BM_Ref_RawImmediateModeQuads(benchmark::State& state)
{
    SScene scene;
    // The same samples and colours, computed once.
    std::vector<double> z(kSide * kSide);
    std::vector<std::array<double, 3>> colors(kSide * kSide);
    // The end colours have to equal those given to the surface in SScene, or the two sides would
    // draw different pictures.
    Graphics::CHSVColorGradient gradient;
    gradient.SetStartColor({0, 64, 255});
    gradient.SetEndColor({255, 32, 0});
    CSaddle saddle;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
        {
            // Row i, column j: sample (2, 5) sits at 2 * 128 + 5 = 261. The vertex lambda uses the
            // same formula.
            const int k = i * kSide + j;
            z[k] = saddle.Evaluate(i / 127.0, j / 127.0);
            gradient.GetUnitColorAt(z[k], colors[k][0], colors[k][1], colors[k][2]);
        }
    std::vector<std::uint32_t> pixels(kSide * kSide);
    // Besides proving that a context exists, this frame comes before the raw calls because the
    // loop sets no viewport, projection or depth test and draws with whatever the context holds.
    if (!scene.viewer->RenderFrame())
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state)
    {
        scene.viewer->MakeCurrent();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // The root's -0.5 on each axis combined with the viewer's Tz of -2, hence -2.5 in z.
        glTranslatef(-0.5f, -0.5f, -2.5f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glBegin(GL_QUADS);
        auto vertex = [&](int i, int j) {
            const int k = i * kSide + j;
            // OpenGL attaches the current colour when the vertex is issued, so the colour must
            // come first.
            glColor4d(colors[k][0], colors[k][1], colors[k][2], 1.0);
            glVertex3d(i / 127.0, j / 127.0, z[k]);
        };
        // Stops one short because each quad reaches to i + 1 and j + 1: 127 * 127 = 16129 quads,
        // with inner samples sent four times.
        for (int i = 0; i + 1 < kSide; ++i)
            for (int j = 0; j + 1 < kSide; ++j)
            {
                vertex(i, j);
                vertex(i + 1, j);
                vertex(i + 1, j + 1);
                vertex(i, j + 1);
            }
        glEnd();
        glPopMatrix();
        // Reading back forces the drawing to finish, so the loop times rendering and not just the
        // queuing of commands. It needs the context still current, so it precedes the release.
        glReadPixels(0, 0, kSide, kSide, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        scene.viewer->ReleaseCurrent();
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_Ref_RawImmediateModeQuads)->Unit(benchmark::kMicrosecond);

const bool gRatios = AddRatio("3-D colour surface 128 x 128 through the viewer / raw immediate-mode quads",
                              "BM_Surface128ThroughTheViewer", "BM_Ref_RawImmediateModeQuads");

} // namespace

int main(int argc, char** argv)
{
    // Mesa's rasteriser on the calling thread alone (unless told otherwise): its thread pool
    // competes with everything else on a shared machine, which drowns the ratio in noise.
    setenv("LP_NUM_THREADS", "0", 0);
    // The variable is set before this call because the benchmarks create their contexts while
    // running.
    return VelmorBench::RunWithRatios(argc, argv);
}
