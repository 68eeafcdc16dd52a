#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

namespace Velmor::DataModel::Objects
{

/** A parameter shared between threads: writes clamp into the info's range and notify through
    thread-safe events. With a lock (borrowed from the owner, shared among its objects) every
    write, its notifications included, runs under it; without one, concurrent writers of one
    object are the caller's business. Reads take no lock.

    On the audio thread: SetValue, UpdateValue and the gesture calls allocate nothing; they take
    the owner's lock when there is one and each notified provider's own lock, which other threads
    hold only while adding or removing a listener or notifying. A NaN write leaves the value as it
    is. Creators configure the info in place (GetInfoObject) before handing the object out; a
    change of the info keeps the current value, even outside a new range. */
class CMTCaptureParam : public TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider>
{
public:
    using CBase = TCaptureObject<IConstParamInfo, CParamInfo, System::CMTEventProvider>;

    explicit CMTCaptureParam(Core::ILock* lock = nullptr);
    ~CMTCaptureParam() override;

protected:
    void DoSetValue(double value) override;

private:
    void OnInfoChanged();

    Core::TCommand<CMTCaptureParam> mInfoListener;
};

} // namespace Velmor::DataModel::Objects
