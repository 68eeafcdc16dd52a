#pragma once

#include "Velmor/Runtime/IDynamicObject.h"

namespace Velmor::Graphics
{

class IDrawClipping;
class IDrawFont;
class IDrawPath;
class IDrawPattern;
class IDrawPatternFactory;
class IDrawPatternSelect;
class IDrawSettings;
class IDrawTransform;

/** The one drawing context: a current path, a source, a mask, a transformation, a clip, a font and
    a stack of saved states. The sub-interfaces are parts of the surface. One thread at a time.
    QueryInterface answers the cairo context, the native context and the target bitmap for the ids
    of DrawTypes.h; what it answers belongs to the surface. */
class IDrawSurface : public virtual Runtime::IDynamicObject
{
public:
    ~IDrawSurface() override = default;
    virtual IDrawSettings& GetSettings() = 0;
    virtual IDrawPath& GetPath() = 0;
    virtual IDrawPatternSelect& GetSource() = 0;
    virtual IDrawPatternSelect& GetMask() = 0;
    virtual IDrawTransform& GetTransform() = 0;
    virtual IDrawClipping& GetClipping() = 0;
    virtual IDrawFont& GetFont() = 0;
    virtual IDrawPatternFactory& GetPatterns() = 0;
    virtual void Paint() = 0;
    virtual void PaintWithAlpha(double alpha) = 0;
    /** Paints through the mask selected last; without one, as Paint. */
    virtual void PaintWithMask() = 0;
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void ClipWithPath() = 0;
    /** Draws UTF-8 text at the current point, which moves to its end. */
    virtual void WriteText(const char* text) = 0;
    /** Saves everything but the path and the mask. */
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void PushGroup() = 0;
    /** A new pattern owned by the caller, or null. */
    virtual IDrawPattern* PopGroup() = 0;
    virtual void ShowPage() = 0;
    virtual void FlushToNative() = 0;
    virtual void MarkDirty() = 0;
    /** Target pixels per user unit; (0, 0) without a target. */
    virtual void GetDeviceScale(double& x, double& y) = 0;
};

} // namespace Velmor::Graphics
