#pragma once

#include "Velmor/Graphics/Drawing/DrawTypes.h"

namespace Velmor::Graphics
{

/** A pattern made by a surface; owned by the caller and released before that surface. */
class IDrawPattern
{
public:
    virtual void SelectAsSource() = 0;
    /** The surface takes a share of the pattern. */
    virtual void SelectAsMask() = 0;
    virtual void SetExtend(PatternExtend extend) = 0;
    virtual void SetFilter(PatternFilter filter) = 0;
    virtual ~IDrawPattern() = default;
};

} // namespace Velmor::Graphics
