#pragma once

#include "Velmor/Core/ILock.h"

#include <cstdint>

namespace Velmor::Graphics
{

class I2DGraphics;
class ISharedBitmap;

/** Pictures shared by name and scale. Names are file paths or derived names: name + ":alpha"
    (the alpha mask) and name1 + "<+>" + name2 (name2 as the mask of name1). Every bitmap answered
    is a new share owned by the caller; a null or empty name, or a picture that cannot be loaded,
    gives null, and a failed load is remembered until a forced purge. */
class IGraphicResourcesManager : public virtual Core::ILock
{
public:
    ~IGraphicResourcesManager() override = default;
    /** An 8-bit grey copy of the picture. */
    virtual ISharedBitmap* GetMaskBitmap(const char* name, double scale) = 0;
    /** The picture's alpha as 8-bit grey; null for an opaque picture. */
    virtual ISharedBitmap* GetAlphaMaskBitmap(const char* name, double scale) = 0;
    virtual ISharedBitmap* GetImageBitmap(const char* name, bool* transparent, double scale) = 0;
    virtual ISharedBitmap* GetJoinedImageBitmap(const char* name1, const char* name2, bool* transparent,
                                                double scale) = 0;
    /** Drawables that fetch their picture again when the device scale changes; new objects. */
    virtual I2DGraphics* CreateMaskGraphics(const char* name, double scale, double deviceScale) = 0;
    virtual I2DGraphics* CreateAlphaMaskGraphics(const char* name, double scale, double deviceScale) = 0;
    virtual I2DGraphics* CreateImageGraphics(const char* name, double scale, double deviceScale) = 0;
    virtual I2DGraphics* CreateJoinedImageGraphics(const char* name1, const char* name2, double scale,
                                                   double deviceScale) = 0;
    /** Drops entries nobody else shares; with force, every entry, failed ones too. */
    virtual void PurgeResources(bool force) = 0;
    virtual void PurgeIfOverBudget() = 0;
    virtual void SetMemoryBudget(int64_t bytes) = 0;
};

} // namespace Velmor::Graphics
