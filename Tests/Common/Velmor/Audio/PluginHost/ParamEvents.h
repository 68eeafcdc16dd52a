/*
 * Attaches three counting listeners to a parameter on construction and takes them off on
 * destruction, so a test can read the counts in between. The parameter is held by reference and
 * must outlive the counter.
 */
#pragma once

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

#include "Support/SchedulingFakes.h"

namespace Velmor::Testing
{

/** Counts one model parameter's value-changed, begin-capture and end-capture events while it
    lives. */
class CParamEvents
{
public:
    using IParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

    explicit CParamEvents(IParam& param) : mParam(param)
    {
        param.GetValueChangedEventProvider()->AddListener(changed);
        param.GetBeginCaptureEventProvider()->AddListener(begun);
        param.GetEndCaptureEventProvider()->AddListener(ended);
    }
    // Listeners are removed by address, so a copy would try to remove members that were never
    // attached.
    CParamEvents(const CParamEvents&) = delete;
    CParamEvents& operator=(const CParamEvents&) = delete;
    // Runs before the members are destroyed, so the listeners are still alive while being
    // detached.
    ~CParamEvents()
    {
        mParam.GetValueChangedEventProvider()->PurgeListener(&changed);
        mParam.GetBeginCaptureEventProvider()->PurgeListener(&begun);
        mParam.GetEndCaptureEventProvider()->PurgeListener(&ended);
    }

    CFunctionCommand changed, begun, ended;

private:
    IParam& mParam;
};

} // namespace Velmor::Testing
