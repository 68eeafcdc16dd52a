#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** The curve model object of one thread: a function of one variable. It may start from a
    given function object, held as it is (owned or borrowed by the flag); every later write
    holds an owned clone. The object part is a virtual base (see CCaptureString). */
class CCaptureCurve : public virtual TCaptureObject<IConstCurveInfo, CCurveInfo, Core::CEventProvider>
{
public:
    /** Null starts from an owned identity function. A borrowed function must outlive the
        object or be replaced first. */
    explicit CCaptureCurve(const Math::IFunction* function = nullptr, bool owned = true);
    ~CCaptureCurve() override;
};

} // namespace Velmor::DataModel::Objects
