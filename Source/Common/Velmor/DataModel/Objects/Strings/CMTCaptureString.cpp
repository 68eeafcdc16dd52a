/*
 * Hands the lock to the base, which does the rest.
 */
#include "Velmor/DataModel/Objects/Strings/CMTCaptureString.h"

namespace Velmor::DataModel::Objects
{

CMTCaptureString::CMTCaptureString(Core::ILock* lock) : CBase(lock)
{
}

} // namespace Velmor::DataModel::Objects
