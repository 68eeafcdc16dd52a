#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"

namespace Velmor::DataModel::Objects
{

/** An action that calls one member function of another object: an empty info, enabled at
    creation, counted while it runs. The object is borrowed and must outlive the action. */
template <class Owner>
class TActionWrapper final : public CAction
{
public:
    using Method = void (Owner::*)();

    TActionWrapper(Owner& owner, Method method) : mCall(&owner, method) { SetCommand(&mCall, false); }
    ~TActionWrapper() override { Disconnect(); }

private:
    Core::TCommand<Owner> mCall;
};

} // namespace Velmor::DataModel::Objects
