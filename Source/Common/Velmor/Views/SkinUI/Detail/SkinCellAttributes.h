#pragma once

#include "Velmor/Containers/CNamedAttributes.h"

#include <cstdint>

namespace Velmor::Core
{
class IMessageLog;
}
namespace Velmor::Layout
{
enum class ELayoutType : std::int32_t;
class CGroupLayoutCell;
class IGroupLayoutCell;
class ILayoutOptions;
} // namespace Velmor::Layout

namespace Velmor::AppEngine
{
class CSkinModelFactory;
}

namespace Velmor::AppEngine::Detail
{

/** The value within [lowest, kMaxSkinSide]; otherwise the nearer end, with a warning naming the
    attribute. */
int ClampSkinLength(int value, int lowest, const char* name, Core::IMessageLog* log);

// With models, each reader also publishes, under the element's "id", the sub-objects that the
// skin's required ids name, owned by the skin's model; it answers false when one failed, and the
// later ones of its chain are not published. Without models nothing is published.

/** Internal alignment, displayed flag, offset, scaling and size limits of a group (a cell group
    or a table). */
bool ReadCellDisplayAttributes(Layout::IGroupLayoutCell& group, const Containers::IConstNamedAttributes& attributes,
                               Core::IMessageLog* log, CSkinModelFactory* models = nullptr);

/** The cell display, then reflow, flip and spacing flex. */
bool ReadGroupLayoutAttributes(Layout::CGroupLayoutCell& group, const Containers::IConstNamedAttributes& attributes,
                               Core::IMessageLog* log, CSkinModelFactory* models = nullptr);

/** How a child sits in its group: alignment, explicit position, relative size ("50%" is half the
    group; a plain number is the child's own size, not an option) and flex. */
bool ReadLayoutOptionsAttributes(Layout::ILayoutOptions& options, const Containers::IConstNamedAttributes& attributes,
                                 CSkinModelFactory* models = nullptr);

/** "layout_type": "row" horizontal, "layer_stack" stack, anything else (or none) vertical. */
Layout::ELayoutType ReadLayoutType(const Containers::IConstNamedAttributes& attributes);

/** The off-screen mode of a native widget: 1 for "offscreen_type" "card", 0 for "none", else 2;
    then 0 when "anti_flicker" or "buffered" is present and neither "true" nor "1". */
int ReadOffscreenMode(const Containers::IConstNamedAttributes& attributes);

/** A relative size: the number before a final '%' times 0.01, or negative when the text is
    absent, does not end with '%' or does not start with a number. */
double ReadRelativeSize(const Containers::IConstNamedAttributes& attributes, const char* name);

} // namespace Velmor::AppEngine::Detail
