#pragma once

#include "Platform/VST3/ControllerTypes.h"
#include "Platform/VST3/IPluginBase.h"

namespace Velmor::Platform::VST3
{

class IBStream;
class IComponentHandler;
class IPlugView;

/** The parameter side of a plug-in: parameter descriptions, value conversions, the controller's
    own state and the editor view. */
class IEditController : public IPluginBase
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    /** "editor" asks for the editor; the caller owns the one reference of the answer. */
    virtual IPlugView* createView(FIDString name) = 0;

protected:
    ~IEditController() = default;
};

} // namespace Velmor::Platform::VST3
