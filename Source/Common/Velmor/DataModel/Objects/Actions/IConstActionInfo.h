#pragma once

#include "Velmor/DataModel/IConstObjectInfo.h"

namespace Velmor::Graphics
{
class I2DGraphics;
}

namespace Velmor::DataModel::Objects
{

/** What an action is: name, comment and an icon. */
class IConstActionInfo : public virtual IConstObjectInfo
{
public:
    /** The icon or null; stays the info's. */
    virtual const Graphics::I2DGraphics* GetIcon() const = 0;
};

} // namespace Velmor::DataModel::Objects
