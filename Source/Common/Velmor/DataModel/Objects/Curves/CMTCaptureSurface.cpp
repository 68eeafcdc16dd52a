/*
 * Passes the borrowed lock to the base and sets no starting function of its own.
 */
#include "Velmor/DataModel/Objects/Curves/CMTCaptureSurface.h"

namespace Velmor::DataModel::Objects
{

CMTCaptureSurface::CMTCaptureSurface(Core::ILock* lock) : CBase(lock)
{
}

} // namespace Velmor::DataModel::Objects
