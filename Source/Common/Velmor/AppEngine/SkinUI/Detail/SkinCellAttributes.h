#pragma once

#include "Velmor/Containers/CNamedAttributes.h"

namespace Velmor::Core
{
class IMessageLog;
}
namespace Velmor::Layout
{
class CGroupLayoutCell;
class IGroupLayoutCell;
class ILayoutOptions;
} // namespace Velmor::Layout

namespace Velmor::AppEngine::Detail
{

/** The value within [lowest, kMaxSkinSide]; otherwise the nearer end, with a warning naming the
    attribute. */
int ClampSkinLength(int value, int lowest, const char* name, Core::IMessageLog* log);

/** Internal alignment, displayed flag, offset, scaling and size limits of a group (a cell group
    or a table). */
void ReadCellDisplayAttributes(Layout::IGroupLayoutCell& group, const Containers::IConstNamedAttributes& attributes,
                               Core::IMessageLog* log);

/** The cell display, then reflow, flip and spacing flex. */
void ReadGroupLayoutAttributes(Layout::CGroupLayoutCell& group, const Containers::IConstNamedAttributes& attributes,
                               Core::IMessageLog* log);

/** How a child sits in its group: alignment, explicit position, relative size ("50%" is half the
    group; a plain number is the child's own size, not an option) and flex. */
void ReadLayoutOptionsAttributes(Layout::ILayoutOptions& options, const Containers::IConstNamedAttributes& attributes);

/** A relative size: the number before a final '%' times 0.01, or negative when the text is
    absent, does not end with '%' or does not start with a number. */
double ReadRelativeSize(const Containers::IConstNamedAttributes& attributes, const char* name);

} // namespace Velmor::AppEngine::Detail
