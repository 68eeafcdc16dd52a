#pragma once

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/Commands/TIReturnCommand.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"

#include <memory>

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{

class CSkinModelFactory;
class ICustomAction;

/** The model action over a custom action, which it owns: executing it (while enabled) runs the
    custom action; disconnecting it lets the custom action go of the model's objects. */
class CCustomActionWrapper final : public DataModel::Objects::CAction
{
public:
    explicit CCustomActionWrapper(ICustomAction* action);
    ~CCustomActionWrapper() override;
    CCustomActionWrapper(const CCustomActionWrapper&) = delete;
    CCustomActionWrapper& operator=(const CCustomActionWrapper&) = delete;

    void Disconnect() override;
    ICustomAction& GetCustomAction() { return *mAction; }

private:
    void Run();

    std::unique_ptr<ICustomAction> mAction;
    Core::TCommand<CCustomActionWrapper> mRun{this, &CCustomActionWrapper::Run};
};

/** What both connections answer alike: the model being built and its timer and invoker. */
class CFactoryAppModel : public IAppModelConnect
{
public:
    explicit CFactoryAppModel(CSkinModelFactory& factory) : mFactory(factory) {}
    System::IThreadInvoker* GetThreadInvoker() override;
    System::ITimerProvider* GetTimerProvider() override;

protected:
    CSkinModelFactory& mFactory;
};

/** The connection of the link stage: ids resolve among the objects the factory links against. */
class CLinkAppModel final : public CFactoryAppModel
{
public:
    using CFactoryAppModel::CFactoryAppModel;
    Runtime::IDynamicObject* FindObject(const char* id) override;
};

/** The connection of the pre-parse pass: every id asked for becomes a required id; nothing is found. */
class CPreProAppModel final : public CFactoryAppModel
{
public:
    using CFactoryAppModel::CFactoryAppModel;
    Runtime::IDynamicObject* FindObject(const char* id) override;
};

/** The link step of one custom action: connects it with the factory's log, then gives its own
    log back. */
class CCustomActionConnect final : public Core::TIReturnCommand<bool>
{
public:
    CCustomActionConnect(CSkinModelFactory& factory, ICustomAction& action) : mFactory(factory), mAction(action) {}
    bool Execute() override;

private:
    CSkinModelFactory& mFactory;
    ICustomAction& mAction;
};

} // namespace Velmor::AppEngine
