#pragma once

#include "Velmor/Views/CustomWidgets/IAppGuiNotifier.h"
#include "Velmor/AppEngine/IAppModelConnect.h"

namespace Velmor::AppEngine
{

/** What a custom widget sees of the model and of its host while it connects. */
class IAppGuiConnect : public IAppModelConnect
{
public:
    virtual IAppGuiNotifier& GetGuiNotifier() = 0;
};

} // namespace Velmor::AppEngine
