#pragma once

#include "Velmor/Views/Controls/CCurveViewer.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{

enum class E3DDrawStyle : std::int32_t
{
    kPoints = 0,
    kWireframe = 1,
    kSolid = 2,
};

/** The most samples (or grid lines) a 3-D plot takes along one axis, whatever the axis's
    positions count: drawing is immediate mode on the main thread, redone on every frame. */
inline constexpr int kMax3DSamplesPerAxis = 4096;

/** A model surface drawn over the x-y plane of positions, its height the value position and its
    colour a gradient from the low to the high colour. */
class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
    C3DColorSurface();
    ~C3DColorSurface() override;

    Controls::CSurfaceViewer& GetSurfaceViewer() { return mViewer; }
    void SetLowColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void SetHighColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    /** Any number is kept; those other than points and wireframe fill. */
    void SetDrawStyle(int style);
    E3DDrawStyle GetDrawStyle() const { return mStyle; }

protected:
    void DrawContent() override;

private:
    Controls::CSurfaceViewer mViewer;
    Graphics::SRGBColor mLow{0, 0, 0};
    Graphics::SRGBColor mHigh{255, 255, 255};
    E3DDrawStyle mStyle = E3DDrawStyle::kSolid;
    Graphics::CHSVColorGradient mGradient;
    // The previous column's values and colours, kept between frames.
    std::vector<double> mValues;
    std::vector<std::array<double, 3>> mColors;
};

/** Reference lines in the three planes through the axes' default point, stepped from it. */
class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
    C3DGrid();
    ~C3DGrid() override;

    Controls::CParamViewerConfig& GetXConfig() { return mConfigs[0]; }
    Controls::CParamViewerConfig& GetYConfig() { return mConfigs[1]; }
    Controls::CParamViewerConfig& GetZConfig() { return mConfigs[2]; }
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);

protected:
    void DrawContent() override;

private:
    std::array<Controls::CParamViewerConfig, 3> mConfigs;
    Graphics::SRGBColor mColor{225, 225, 225};
};

/** A 3-D curve: x from one model curve, y from another, z their common variable, with a ribbon
    down to the line through the value axes' default point. */
class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
    C3DXYZCurves();
    ~C3DXYZCurves() override;

    Controls::CCurveViewer& GetXCurveViewer() { return mXViewer; }
    Controls::CCurveViewer& GetYCurveViewer() { return mYViewer; }
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void SetPositionsCount(int count);
    int GetPositionsCount() const { return mPositionsCount; }

protected:
    void DrawContent() override;

private:
    Controls::CCurveViewer mXViewer;
    Controls::CCurveViewer mYViewer;
    Graphics::SRGBColor mColor{0, 0, 0};
    int mPositionsCount = 1024;
};

} // namespace Velmor::DataModel::GUIWidgets
