#pragma once

#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

namespace Velmor::DataModel::Objects
{

/** A curve shared between threads, starting as the identity function. The lock is borrowed
    from the owner and held around every write, notifications included; reads take no lock. Every
    write stores a clone of the given function (it allocates: not for the audio thread); the
    function returned by GetValue stays the object's and is released by a later write. */
class CMTCaptureCurve : public TCaptureObject<IConstCurveInfo, CCurveInfo, System::CMTEventProvider>
{
public:
    using CBase = TCaptureObject<IConstCurveInfo, CCurveInfo, System::CMTEventProvider>;

    explicit CMTCaptureCurve(Core::ILock* lock = nullptr);
};

} // namespace Velmor::DataModel::Objects
