// Inline SVG in skins: the input is a root attribute set and markup, as a skin gives them
// ("name=value" lines up to a blank line, then the markup), shown by the inline-SVG drawable at a
// size, scale and margins from the input's first bytes; drawing, hit tests and the transparency
// question never fail, and fitting gives a size that follows the picture.
#include "Support/FuzzHarness.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Images/SVGRendering.h"

#include <memory>
#include <string>
#include <string_view>

using namespace Velmor;
using namespace Velmor::Graphics;

VELMOR_FUZZ_TARGET(SVGSource)
{
    if (size < 4)
        return 0;
    const int width = data[0] % 128, height = data[1] % 128;
    const double scale = 0.5 + (data[2] % 16) / 4.0;
    const double margin = data[3] % 8;
    std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
    Containers::CNamedAttributes attributes;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            break;
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos && equals > 0)
            attributes.SetValue(std::string(line.substr(0, equals)).c_str(), std::string(line.substr(equals + 1)).c_str());
    }
    const std::string markup(text);
    CSVGSourceGraphics graphics;
    graphics.SetSource(markup.c_str(), attributes);
    graphics.SetScale(scale);
    graphics.FitSizeToSource();
    graphics.SetHMargin(margin);
    graphics.SetVMargin(margin);
    graphics.SetSize(Core::C2DSize(width, height));
    CDIBBitmap target(Core::C2DSize(width > 0 ? width : 1, height > 0 ? height : 1), 32);
    if (std::unique_ptr<IDrawSurface> surface{target.CreateDrawSurface()})
        graphics.Draw(*surface);
    graphics.HitTest(Core::C2DPoint(width / 2, height / 2));
    graphics.IsTransparent();
    return 0;
}
