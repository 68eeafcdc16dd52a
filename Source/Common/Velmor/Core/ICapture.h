#pragma once

#include "Velmor/Core/IConstCapture.h"

namespace Velmor::Core
{

/** Marks the begin and end of a user's edit gesture (a drag), which hosts see as begin-edit and
    end-edit. */
class ICapture : public virtual IConstCapture
{
public:
    static constexpr const char* InterfaceId = "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}";
    static constexpr const char* InterfaceName = "Core::ICapture";

    virtual void BeginCapture() = 0;
    virtual void EndCapture() = 0;
};

} // namespace Velmor::Core
