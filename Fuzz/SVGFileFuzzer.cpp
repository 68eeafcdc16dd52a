// SVG pictures named by skins: any bytes are parsed as an SVG document and, as a ".svg" file,
// rendered through the picture loader at scale 1 and at a scale taken from the input (bounded to
// what a skin may ask); what renders lies within the bitmap bound and has the picture's size.
// The parsed picture is also drawn into a small view at that scale and an offset from the input:
// the drawing's work stays within its bound (pieces per segment, no curve much larger than the
// view), however large the document's numbers.
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"
#include "Velmor/Graphics/Images/ImageFiles.h"
#include "Velmor/Graphics/Images/SVGRendering.h"

#include <cmath>
#include <memory>

using namespace Velmor;
using namespace Velmor::Graphics;

VELMOR_FUZZ_TARGET(SVGFile)
{
    if (size == 0)
        return 0;
    // The first byte picks the scale: 0.25 to 4 in steps of 1/16.
    const double scale = 0.25 + (data[0] % 61) / 16.0;
    std::unique_ptr<CSVGImage> image(CSVGImage::Create(reinterpret_cast<const char*>(data + 1), size - 1));
    if (image != nullptr)
    {
        CDIBBitmap view(Core::C2DSize(32, 32), 32);
        if (std::unique_ptr<IDrawSurface> surface{view.CreateDrawSurface()})
        {
            const double offset = -(data[0] % 7) * 16.0;
            surface->GetTransform().Scale(scale, scale);
            surface->GetTransform().Translate(offset, offset);
            image->Draw(*surface);
            const SSVGDrawWork& work = image->GetLastDrawWork();
            if (work.elements > work.subpaths + work.segments * kMaxSVGCurvePieces)
                Fuzz::Fail("SVGFile", "a drawing hands the surface more pieces than its bound");
            if (work.largestCurve > 3 * 32 / scale * (1 + 1e-6))
                Fuzz::Fail("SVGFile", "a drawing hands the surface a curve much larger than the view");
        }
    }
    const Fuzz::CTemporaryFile file("picture.svg");
    if (!file.Write(data + 1, size - 1))
        return 0;
    for (const double s : {1.0, scale})
    {
        CBitmap bitmap(s == 1.0 ? LoadImageFile(file.GetPath(), nullptr) : RenderSVGFileToBitmap(file.GetPath(), nullptr, s));
        if ((bitmap.GetNativeHandle() != nullptr) && image == nullptr)
            Fuzz::Fail("SVGFile", "a file renders that does not parse");
        if (bitmap.GetNativeHandle() == nullptr)
            continue;
        const Core::C2DSize expected(static_cast<int>(std::round(image->GetWidth() * s)),
                                     static_cast<int>(std::round(image->GetHeight() * s)));
        if (bitmap.GetSize() != expected || !IsBitmapSizeAllowed(expected, 32))
            Fuzz::Fail("SVGFile", "a rendering has another size than the picture's or is beyond the bound");
    }
    return 0;
}
