/*
 * Hands name and comment to the base, with null metadata, and keeps the icon by its ownership
 * flag.
 */
#include "Velmor/DataModel/Objects/Actions/CActionInfo.h"

namespace Velmor::DataModel::Objects
{

CActionInfo::CActionInfo(const char* name, const char* comment, const Graphics::I2DGraphics* icon, bool iconOwned)
    : CObjectInfo(name, comment, nullptr), mIcon(icon, iconOwned)
{
}

} // namespace Velmor::DataModel::Objects
