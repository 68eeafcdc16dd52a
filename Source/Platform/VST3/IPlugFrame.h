#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

class IPlugView;
struct ViewRect;

/** The host's side of an editor view: the view asks it for a new size. On Linux a host also
    answers IRunLoop through it. */
class IPlugFrame : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};

} // namespace Velmor::Platform::VST3
