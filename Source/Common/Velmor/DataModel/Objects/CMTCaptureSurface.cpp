/*
 * Hands the caller's lock to the base class at construction.
 */
#include "Velmor/DataModel/Objects/CMTCaptureSurface.h"

namespace Velmor::DataModel::Objects
{

CMTCaptureSurface::CMTCaptureSurface(Core::ILock* lock) : CBase(lock)
{
}

} // namespace Velmor::DataModel::Objects
