#pragma once

#include "Velmor/Core/Geometry/C2DSize.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Graphics
{

/** The size of a drawable, read-only. */
class IConst2DSize
{
public:
    virtual Core::C2DSize GetSize() const = 0;
    /** Notified after each change of the size. */
    virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
    virtual ~IConst2DSize() = default;
};

} // namespace Velmor::Graphics
