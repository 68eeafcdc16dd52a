#pragma once

#include "Velmor/AppEngine/Connect/TConnectByRefCommand.h"

namespace Velmor::AppEngine
{

/** The connect command that builders outside the controls use; it behaves as
    TConnectByRefCommand. */
template <class Target, class TObject>
class TConnectCommand final : public TConnectByRefCommand<Target, TObject>
{
public:
    using TConnectByRefCommand<Target, TObject>::TConnectByRefCommand;
};

} // namespace Velmor::AppEngine
