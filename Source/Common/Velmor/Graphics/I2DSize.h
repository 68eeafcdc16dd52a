#pragma once

#include "Velmor/Graphics/IConst2DSize.h"

namespace Velmor::Graphics
{

/** The size of a drawable, set by its host or by the drawable itself. */
class I2DSize : public virtual IConst2DSize
{
public:
    ~I2DSize() override = default;
    virtual void SetSize(const Core::C2DSize& size) = 0;
};

} // namespace Velmor::Graphics
