#pragma once

#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

namespace Velmor::DataModel::Objects
{

/** A surface shared between threads, starting as a clone of its info's default function. The
    lock is borrowed from the owner and held around every write, notifications included; reads
    take no lock. Every write stores a clone (it allocates: not for the audio thread); the
    function returned by GetValue stays the object's and is released by a later write. */
class CMTCaptureSurface : public TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, System::CMTEventProvider>
{
public:
    using CBase = TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, System::CMTEventProvider>;

    explicit CMTCaptureSurface(Core::ILock* lock = nullptr);
};

} // namespace Velmor::DataModel::Objects
