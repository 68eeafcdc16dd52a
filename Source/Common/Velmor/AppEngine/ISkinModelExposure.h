#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"

namespace Velmor::AppEngine
{

/** A set of object identifiers: plain ids and wildcard patterns ("*", "?"). Decides which ids a
    model builds at all and which ids scripts see. */
class ISkinModelExposure
{
public:
    /** Adds the id and every prefix of it made of whole "." parts or ending before a "["; "[*]"
        stands for any index and is stored as "[]". */
    virtual void AddObjectId(const char* id) = 0;
    /** Whether the id, or the id with its bracket contents dropped, is held or matches a pattern. */
    virtual bool IsObjectIdIncluded(const char* id) const = 0;
    /** Calls back once per plain id, then once per pattern (sorted). An id beginning with prefix
        and "." is reported with that beginning replaced by replacement and "." (replacement null:
        by nothing). */
    virtual void EnumerateObjectIds(Core::TIArgCommand<const char*>& callback, const char* prefix,
                                    const char* replacement) const = 0;
    virtual ~ISkinModelExposure() = default;
};

} // namespace Velmor::AppEngine
