#pragma once

#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TMultipleCaptureObjectLink.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TNFunctionsAggregate.h"

#include <memory>

namespace Velmor::DataModel::Objects
{

using CMultipleCurveLinkBase = TMultipleCaptureObjectLink<TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>,
                                                          TICaptureObject<const Math::IFunction&, IConstCurveInfo>>;

/** Drives several curves from several others: the targets receive an aggregate (the sum unless
    another operation is set) of clones of the source curves; each target keeps its own copy. */
class CMultipleCaptureCurveLink : public CMultipleCurveLinkBase
{
public:
    using IConstCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
    using Aggregate = Math::TNFunctionsAggregate<Math::IFunction>;

    CMultipleCaptureCurveLink();
    ~CMultipleCaptureCurveLink() override;

    /** Uses an empty clone of the given aggregate (owning its elements) from now on. */
    void SetOperation(const Aggregate& operation);

protected:
    void Update(IConstCurve* source) override;

private:
    std::unique_ptr<Aggregate> mAggregate;
};

} // namespace Velmor::DataModel::Objects
