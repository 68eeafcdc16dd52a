#pragma once

#include "Velmor/Containers/CNamedAttributes.h"

#include <memory>
#include <optional>
#include <string>

namespace Velmor::Core
{
class IMessageLog;
}
namespace Velmor::Graphics
{
class IFont;
}
namespace Velmor::GUI
{
class ICursor;
class IResourcesManager;
} // namespace Velmor::GUI

namespace Velmor::AppEngine
{
class CSkinParser;
}

namespace Velmor::AppEngine::Detail
{

/** A skin is outside input: no font size it gives exceeds this many pixels; a larger one is
    clamped with a warning. */
inline constexpr int kMaxSkinFontSize = 1000;
/** The largest element or cell "scaling" a skin may give; sides are bounded after scaling too. */
inline constexpr double kMaxSkinScaling = 100.0;

/** The fields of a font description that the skin language sets. */
struct SSkinFont
{
    std::string face = "Sans";
    int size = 10;
    /** 0 the default mode, 1 the "character" mode. */
    int sizeMode = 0;
    /** 0 default, 1 anti-aliased, 2 cleartype, 3 not anti-aliased. */
    int quality = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool operator==(const SSkinFont&) const = default;
};

/** The scale of an element: its own "scaling" (s) and that of the cell that encloses it (a). */
struct SSkinScale
{
    double element = 1.0;
    double enclosing = 1.0;
};

/** The system's default font as a skin starts from it: the graphics layer's default description
    (face, size and size mode), weight 400, not underlined. */
SSkinFont SystemSkinFont();

/** A font of the font manager as the skin font describes it; text drawers take a copy. */
std::unique_ptr<Graphics::IFont> CreateSkinFont(const SSkinFont& font);

/** Nearest whole number, halves away from zero, within the int range. */
int RoundSkinPixels(double value);

/** The font group onto font. sizeMode enters as the inherited mode and leaves as the element's.
    Warnings name elementName and go to log (may be null). */
void ReadFontAttributes(SSkinFont& font, int& sizeMode, const Containers::IConstNamedAttributes& attributes,
                        const SSkinScale& scale, const char* elementName, Core::IMessageLog* log);

/** The element's "scaling": 1 when absent, unreadable or not above 0; at most kMaxSkinScaling
    (with a warning). With a parser it may be a formula, and an invalid one is reported by the
    parser and clears valid. */
double ReadElementScaling(const Containers::IConstNamedAttributes& attributes, Core::IMessageLog* log,
                          CSkinParser* parser = nullptr, bool* valid = nullptr);

/** The compositing operator a "blend_mode" name stands for; null (no name) gives 13. */
int GetBlendOperator(const char* name);

/** The kind of a system cursor name (case matters), or -1. */
int GetSystemCursorKind(const char* name);

/** The widget cursor of "cursor": null when absent or empty, or with a warning when the system
    name is unknown or the file does not load. skinFolder resolves a relative file path; files come
    from resources (none: no file loads). Owned by the caller. */
GUI::ICursor* CreateCursorFromAttributes(const Containers::IConstNamedAttributes& attributes, const char* skinFolder,
                                         GUI::IResourcesManager* resources, Core::IMessageLog* log);

/** An opacity attribute: a number, or a number and '%'; clamped to 0..1. None when absent or
    empty. */
std::optional<double> ReadOpacityAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);

} // namespace Velmor::AppEngine::Detail
