#pragma once

#include "Velmor/DataModel/IObjectInfo.h"
#include "Velmor/DataModel/Objects/Actions/IConstActionInfo.h"

namespace Velmor::DataModel::Objects
{

/** The writable action info. */
class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo
{
public:
    /** Keeps the icon, owned or borrowed; does not notify. */
    virtual void SetIcon(const Graphics::I2DGraphics* icon, bool owned) = 0;
};

} // namespace Velmor::DataModel::Objects
