#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Curves/ISurfaceInfo.h"
#include "Velmor/DataModel/Objects/TInfoDefaultFunction.h"

namespace Velmor::Math
{
class CConstantBinaryFunction;
}

namespace Velmor::DataModel::Objects
{

/** The description of a surface: three axis infos and a default function of two variables.
    Without an explicit default the default is a constant of the z default, made on demand and
    dropped whenever an axis changes; any axis change raises the surface info's change event. */
class CSurfaceInfo : public CObjectInfo, public virtual ISurfaceInfo
{
public:
    CSurfaceInfo(const char* name = nullptr, const char* comment = nullptr);
    CSurfaceInfo(const CSurfaceInfo& other);
    ~CSurfaceInfo() override;
    CSurfaceInfo& operator=(const CSurfaceInfo& other);

    const IConstParamInfo& GetXInfo() const override { return mXInfo; }
    const IConstParamInfo& GetYInfo() const override { return mYInfo; }
    const IConstParamInfo& GetZInfo() const override { return mZInfo; }
    /** The axis infos to change in place; their changes reach the surface info. */
    IParamInfo& GetXInfo() { return mXInfo; }
    IParamInfo& GetYInfo() { return mYInfo; }
    IParamInfo& GetZInfo() { return mZInfo; }
    const Math::IBinaryFunction* GetDefaultFunction() const override;

    void SetXInfo(const IConstParamInfo& info) override { mXInfo.CopyFrom(info); }
    void SetYInfo(const IConstParamInfo& info) override { mYInfo.CopyFrom(info); }
    void SetZInfo(const IConstParamInfo& info) override { mZInfo.CopyFrom(info); }
    void SetDefaultFunction(const Math::IBinaryFunction& function) override;
    using CObjectInfo::CopyFrom;
    /** Object info, axes and default function, with one notification. */
    void CopyFrom(const IConstSurfaceInfo& other) override;

private:
    void OnAxisInfoChanged();
    void ListenToAxes();
    void StopListeningToAxes();

    CParamInfo mXInfo;
    CParamInfo mYInfo;
    CParamInfo mZInfo;
    Core::TCommand<CSurfaceInfo> mAxisListener{this, &CSurfaceInfo::OnAxisInfoChanged};
    TInfoDefaultFunction<Math::IBinaryFunction, Math::CConstantBinaryFunction> mDefault;
};

} // namespace Velmor::DataModel::Objects
