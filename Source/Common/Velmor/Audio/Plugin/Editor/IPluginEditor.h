#pragma once

#include "Velmor/Graphics/IConst2DSize.h"

namespace Velmor::Audio::Plugin
{

/** A plug-in's own editor view; 0 by 0 while closed. [main thread] only. */
class IPluginEditor : public virtual Graphics::IConst2DSize
{
public:
    /** Creates the view inside the native parent; false when the plug-in refuses it. */
    [[nodiscard]] virtual bool Open(void* parent) = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool SetScaleFactor(double factor) = 0;
    virtual void Idle() = 0;
};

} // namespace Velmor::Audio::Plugin
