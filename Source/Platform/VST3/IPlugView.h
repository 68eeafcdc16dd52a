#pragma once

#include "Platform/VST3/FUnknown.h"

namespace Velmor::Platform::VST3
{

class IPlugFrame;

/** A view rectangle in physical pixels on Linux. */
struct ViewRect
{
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;
};

static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4);

/** On Linux the parent of attached is an X11 window id. */
inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

/** A plug-in's editor view, embedded in a host window. */
class IPlugView : public FUnknown
{
public:
    static constexpr InterfaceId iid = MakeInterfaceId(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};

} // namespace Velmor::Platform::VST3
