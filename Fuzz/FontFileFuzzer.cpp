// Font files that skins register: any bytes are registered as a font file (read once through the
// outside-file check, then from memory); when fontconfig takes them, a font of the file's family
// measures and draws a text on a small bitmap, and the file is unregistered again.
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Graphics/Fonts/CFont.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::Graphics;

VELMOR_FUZZ_TARGET(FontFile)
{
    const Fuzz::CTemporaryFile file("font.ttf");
    if (!file.Write(data, size))
        return 0;
    if (!RegisterFontFile(file.GetPath()))
        return 0;
    // The family as registered (the last faces of the application set): the file is read once, by
    // the registration.
    std::string family = "sans-serif";
    const FcFontSet* registered = FcConfigGetFonts(nullptr, FcSetApplication);
    FcChar8* name = nullptr;
    if (registered != nullptr && registered->nfont > 0
        && FcPatternGetString(registered->fonts[registered->nfont - 1], FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    CFontDescription description;
    description.SetFace(family.c_str());
    description.SetSize(14, 0);
    CFont font(description);
    const Core::C2DDoubleRectangle extents = MeasureText("Kordrax \xC3\xA9 \xE2\x82\xAC", &font, nullptr);
    if (!std::isfinite(extents.width) || !std::isfinite(extents.height) || extents.width < 0.0)
        Fuzz::Fail("FontFile", "a text measures to a non-finite or negative size");
    CDIBBitmap bitmap(Core::C2DSize(64, 24), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    if (surface != nullptr)
    {
        surface->GetFont().SelectFont(&font);
        surface->GetPath().MoveTo(2, 18);
        surface->WriteText("Kordrax");
        surface->GetPath().Text("AV");
        surface->FillPath();
    }
    UnregisterFontFile(file.GetPath());
    return 0;
}
