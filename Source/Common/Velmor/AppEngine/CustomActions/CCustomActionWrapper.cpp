/*
 * Joins custom actions to a model under construction. The wrapper runs a custom action as the
 * command of a model action. When an action connects, the kind of connection decides what its
 * lookups give: an object at the link stage, or null and a recorded id in the pre-parse pass.
 */
#include "Velmor/AppEngine/CustomActions/CCustomActionWrapper.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"

namespace Velmor::AppEngine
{

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action) : mAction(action)
{
    SetCommand(&mRun, false);
}

CCustomActionWrapper::~CCustomActionWrapper()
{
    // mRun and mAction are destroyed before the base class, so the base has to let go of the
    // command here.
    SetCommand(nullptr, false);
}

void CCustomActionWrapper::Run()
{
    if (mAction != nullptr)
        mAction->Execute();
}

void CCustomActionWrapper::Disconnect()
{
    if (mAction != nullptr)
        mAction->DisconnectFromModel();
}

Runtime::IDynamicObject* CLinkAppModel::FindObject(const char* id)
{
    return mFactory.GetObjects().GetObject(id);
}

System::IThreadInvoker* CFactoryAppModel::GetThreadInvoker()
{
    return mFactory.GetModel().GetThreadInvoker();
}

System::ITimerProvider* CFactoryAppModel::GetTimerProvider()
{
    return mFactory.GetModel().GetTimerProvider();
}

Runtime::IDynamicObject* CPreProAppModel::FindObject(const char* id)
{
    if (id != nullptr && *id != '\0')
        mFactory.GetRequiredObjectIds().AddObjectId(id);
    return nullptr;
}

bool CCustomActionConnect::Execute()
{
    // Lives only for this call, so an action must not keep the reference that ConnectToModel
    // receives.
    CLinkAppModel connection(mFactory);
    Core::IMessageLog* previous = mAction.SetMessageLog(mFactory.GetMessageLog());
    const bool connected = mAction.ConnectToModel(connection);
    mAction.SetMessageLog(previous);
    return connected;
}

} // namespace Velmor::AppEngine
