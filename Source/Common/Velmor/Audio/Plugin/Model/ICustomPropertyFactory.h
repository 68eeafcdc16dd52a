#pragma once

namespace Velmor::DataModel::Objects
{
class CCaptureCustomProperty;
}

namespace Velmor::Audio::Plugin
{

/** Makes custom properties for a model (the plug-in's DSP state). */
class ICustomPropertyFactory
{
public:
    /** A new property owned by the caller. */
    virtual DataModel::Objects::CCaptureCustomProperty* CreateCustomProperty() = 0;
    virtual ~ICustomPropertyFactory() = default;
};

} // namespace Velmor::Audio::Plugin
