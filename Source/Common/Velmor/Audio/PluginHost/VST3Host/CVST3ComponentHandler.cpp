/*
 * Answers a hosted plug-in's interface queries and turns its edit gestures into parameter captures
 * and values. Queries try the handler interfaces first and fall back to the base class for
 * FUnknown. The edit calls load the collection's pointer once per call, so after Clear has nulled
 * it they still answer kResultOk but change nothing.
 */
#include "Velmor/Audio/PluginHost/VST3Host/CVST3ComponentHandler.h"

#include "Velmor/Audio/PluginHost/VST3Host/CVST3HostParams.h"

namespace Velmor::Audio::VST3Host
{

VST3::tresult VST3FUnknown::queryInterface(const VST3::TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return VST3::kInvalidArgument;
    if (VST3::IsSameId(interfaceId, VST3::FUnknown::iid))
    {
        addRef();
        *obj = static_cast<VST3::FUnknown*>(this);
        return VST3::kResultOk;
    }
    *obj = nullptr;
    return VST3::kNoInterface;
}

VST3::uint32 VST3FUnknown::release()
{
    // The count is kept in a local because the members are gone after the delete.
    const VST3::uint32 left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

VST3::tresult CVST3ComponentHandler::queryInterface(const VST3::TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return VST3::kInvalidArgument;
    void* answer = nullptr;
    // Each interface is its own base subobject, so the cast must match the identifier asked for.
    if (VST3::IsSameId(interfaceId, VST3::IComponentHandler::iid))
        answer = static_cast<VST3::IComponentHandler*>(this);
    else if (VST3::IsSameId(interfaceId, VST3::IComponentHandler2::iid))
        answer = static_cast<VST3::IComponentHandler2*>(this);
    else if (VST3::IsSameId(interfaceId, VST3::IUnitHandler::iid))
        answer = static_cast<VST3::IUnitHandler*>(this);
    else
        return VST3FUnknown::queryInterface(interfaceId, obj);
    addRef();
    *obj = answer;
    return VST3::kResultOk;
}

VST3::tresult CVST3ComponentHandler::beginEdit(VST3::ParamID id)
{
    if (CVST3HostParamsAdapter* params = mParams.load())
        if (CVST3HostParamAdapter* param = params->FindEditable(id))
            param->BeginCapture();
    return VST3::kResultOk;
}

VST3::tresult CVST3ComponentHandler::performEdit(VST3::ParamID id, VST3::ParamValue valueNormalized)
{
    // Unlike the gestures, this goes to the collection, so a parameter without an adapter still
    // gets its cell updated.
    if (CVST3HostParamsAdapter* params = mParams.load())
        params->OnPerformEdit(id, valueNormalized);
    return VST3::kResultOk;
}

VST3::tresult CVST3ComponentHandler::endEdit(VST3::ParamID id)
{
    if (CVST3HostParamsAdapter* params = mParams.load())
        if (CVST3HostParamAdapter* param = params->FindEditable(id))
            param->EndCapture();
    return VST3::kResultOk;
}

} // namespace Velmor::Audio::VST3Host
