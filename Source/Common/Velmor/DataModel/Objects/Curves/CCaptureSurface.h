#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** The surface model object of one thread: a function of two variables. It may start from a
    given function object, held as it is (owned or borrowed by the flag); every later write
    holds an owned clone. The object part is a virtual base (see CCaptureString). */
class CCaptureSurface : public virtual TCaptureObject<IConstSurfaceInfo, CSurfaceInfo, Core::CEventProvider>
{
public:
    /** Null keeps the clone of the info's default function. A borrowed function must outlive
        the object or be replaced first. */
    explicit CCaptureSurface(const Math::IBinaryFunction* function = nullptr, bool owned = true);
    ~CCaptureSurface() override;
};

} // namespace Velmor::DataModel::Objects
