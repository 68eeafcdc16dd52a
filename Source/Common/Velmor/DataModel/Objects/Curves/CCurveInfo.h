#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Curves/ICurveInfo.h"
#include "Velmor/DataModel/Objects/TInfoDefaultFunction.h"

namespace Velmor::Math
{
class CConstantFunction;
}

namespace Velmor::DataModel::Objects
{

/** The description of a curve: its two axis infos and a default function. Without an explicit
    default the default is a constant of the y default, made on demand and dropped whenever an
    axis changes. A change of either axis raises the curve info's change event. Changed on one
    thread at a time; the default may be read from several at once. */
class CCurveInfo : public CObjectInfo, public virtual ICurveInfo
{
public:
    CCurveInfo(const char* name = nullptr, const char* comment = nullptr);
    /** The axes are copied and the default function, when given, cloned. */
    CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo, const IConstParamInfo& yInfo,
               const Math::IFunction* defaultFunction);
    CCurveInfo(const CCurveInfo& other);
    ~CCurveInfo() override;
    CCurveInfo& operator=(const CCurveInfo& other);

    const IConstParamInfo& GetXInfo() const override { return mXInfo; }
    const IConstParamInfo& GetYInfo() const override { return mYInfo; }
    const Math::IFunction* GetDefaultFunction() const override;

    void SetXInfo(const IConstParamInfo& info) override;
    void SetYInfo(const IConstParamInfo& info) override;
    void SetDefaultFunction(const Math::IFunction& function) override;
    using CObjectInfo::CopyFrom;
    /** One notification; afterwards the default function is always an explicit clone. */
    void CopyFrom(const IConstCurveInfo& other) override;

private:
    void OnAxisInfoChanged();
    void ListenToAxes();
    void StopListeningToAxes();

    CParamInfo mXInfo;
    CParamInfo mYInfo;
    Core::TCommand<CCurveInfo> mAxisListener{this, &CCurveInfo::OnAxisInfoChanged};
    TInfoDefaultFunction<Math::IFunction, Math::CConstantFunction> mDefault;
};

} // namespace Velmor::DataModel::Objects
