/*
 * Hands the lock to the base template, which does the rest.
 */
#include "Velmor/DataModel/Objects/Properties/CMTCaptureCustomProperty.h"

namespace Velmor::DataModel::Objects
{

CMTCaptureCustomProperty::CMTCaptureCustomProperty(Core::ILock* lock) : CBase(lock)
{
}

} // namespace Velmor::DataModel::Objects
