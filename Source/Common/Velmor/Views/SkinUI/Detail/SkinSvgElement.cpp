// A picture written in the skin as SVG: the element's content is recorded instead of built, and
// at its end written back as markup for an SVG drawer.

#include "Velmor/AppEngine/Parsing/CSkinParserToXmlString.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/Images/SVGRendering.h"

#include <memory>

namespace Velmor::AppEngine::Detail
{

bool BeginSvg(const SkinAttributes& attributes, CSkinBuildState& state)
{
    state.mParser.BeginContentRecording(nullptr);
    state.mSvgAttributes = attributes;
    return true;
}

bool EndSvg(CSkinBuildState& state)
{
    const std::unique_ptr<IParsedTemplate> content(state.mParser.EndContentRecording(nullptr));
    Containers::CNamedAttributes kept = state.mSvgAttributes;
    state.mSvgAttributes.Clear();
    if (content == nullptr)
    {
        state.Log(0, "svg: the element has no content");
        return false;
    }
    // The content reaches the writer as the preprocessor left it: definitions, variables and
    // templates are expanded already.
    CSkinParserToXmlString writer(state.mLog);
    {
        const std::unique_ptr<IParsedTemplateInstance> replay(content->CreateInstance(state.mEmptyAttributes, &writer));
        if (replay == nullptr)
        {
            state.Log(0, "svg: the content cannot be replayed");
            return false;
        }
        replay->Play();
    }
    if (writer.GetOutput().IsEmpty())
    {
        state.Log(0, "svg: the element has no content");
        return false;
    }

    // "width" and "height" size the widget; they are not the document's.
    Containers::CNamedAttributes document = kept;
    document.RemoveValue("width");
    document.RemoveValue("height");
    const bool ok = state.BeginElementStyle(kept, false);
    const double scale = state.mElementScale * state.GetEnclosingScale();
    auto* drawer = new Graphics::CSVGSourceGraphics();
    drawer->SetSource(writer.GetOutput().GetString(), document);
    drawer->SetScale(scale);
    const int margin = Containers::GetIntAttribute(kept, "margin", 0);
    drawer->SetHMargin(state.ClampLength(RoundSkinPixels(Containers::GetIntAttribute(kept, "h_margin", margin) * scale),
                                         0, "h_margin"));
    drawer->SetVMargin(state.ClampLength(RoundSkinPixels(Containers::GetIntAttribute(kept, "v_margin", margin) * scale),
                                         0, "v_margin"));
    drawer->FitSizeToSource();
    auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, true);

    const int width = state.ClampLength(Containers::GetIntAttribute(kept, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(kept, "height", -1), -1, "height");
    const Core::C2DSize fitted = drawer->GetSize();
    auto toUnits = [scale](int pixels) { return scale > 0.0 ? RoundSkinPixels(pixels / scale) : pixels; };
    SPlacement placement;
    placement.size = Core::C2DSize(width != -1 ? width : toUnits(fitted.width),
                                   height != -1 ? height : toUnits(fitted.height));
    placement.fitWidth = false;
    placement.fitHeight = false;
    placement.applySize = true;
    placement.mouseSensitiveByDefault = false;
    const bool placed = state.PlaceLightWidget(*widget, kept, placement, true);
    if (width != -1 && height != -1)
        drawer->SetSize(Core::C2DSize(RoundSkinPixels(width * scale), RoundSkinPixels(height * scale)));
    // The element has no children of its own: its widget closes at once.
    state.PopWidgetFrame();
    state.PopElementLevel();
    return placed && ok;
}

} // namespace Velmor::AppEngine::Detail
