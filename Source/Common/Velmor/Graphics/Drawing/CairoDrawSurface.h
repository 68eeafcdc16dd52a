/*
 * Declares a drawing surface that answers several drawing interfaces with one object on top of a
 * cairo context. Settings, transformation, clipping, font and pattern factory are the surface
 * itself, while the path and the source and mask selectors are members returned by reference.
 * These share the context, so changes made through one show in the others. The adapted variant
 * adds a native context that can be taken back with Detach.
 */
#pragma once

#include "Velmor/Graphics/Drawing/IAdaptedDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawClipping.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternFactory.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <vector>

// Declared here so that users of this header need not include cairo.h; the tags must match cairo's
// own for both to be included together.
typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace Velmor::Graphics
{

class IFontDescription;

/** The current path of a cairo surface. Operations with a non-finite number are ignored, so one
    bad coordinate cannot put the context in its sticky error state and lose the rest of a frame. */
class CairoPath final : public virtual IDrawPath
{
public:
    explicit CairoPath(cairo_t* cr);
    ~CairoPath() override;
    // Copying is deleted because the destructor releases a context reference and a text buffer
    // that a copy would share.
    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;

    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
    void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
    void Rectangle(double x, double y, double width, double height) override;
    void RelMoveTo(double dx, double dy) override;
    void RelLineTo(double dx, double dy) override;
    void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override;
    void Text(const char* text) override;
    void NewSubPath() override;
    void Close() override;
    void Clear() override;
    void GetExtents(double& x1, double& y1, double& x2, double& y2) override;

private:
    // A counted reference of its own, which keeps the context valid for the path even after the
    // surface has detached.
    cairo_t* mContext;
    // Holds the composed form of the last text that was not plain ASCII; freed with the path.
    char* mText = nullptr;
};

/** The drawing surface over a cairo context; one object answers all sub-interfaces. Used by one
    thread at a time; patterns it makes must be released before it. */
class CairoDrawSurface : public virtual IDrawSurface,
                         public virtual IDrawSettings,
                         public virtual IDrawTransform,
                         public virtual IDrawClipping,
                         public virtual IDrawFont,
                         public virtual IDrawPatternFactory
{
public:
    /** Takes its own references to the context. */
    explicit CairoDrawSurface(cairo_t* cr);
    ~CairoDrawSurface() override;
    CairoDrawSurface(const CairoDrawSurface&) = delete;
    CairoDrawSurface& operator=(const CairoDrawSurface&) = delete;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;

    // The references returned by these getters point to this object or to its members, so they are
    // valid only as long as the surface.
    IDrawSettings& GetSettings() override { return *this; }
    IDrawPath& GetPath() override { return mPath; }
    IDrawPatternSelect& GetSource() override { return mSourceSelector; }
    IDrawPatternSelect& GetMask() override { return mMaskSelector; }
    IDrawTransform& GetTransform() override { return *this; }
    IDrawClipping& GetClipping() override { return *this; }
    IDrawFont& GetFont() override { return *this; }
    IDrawPatternFactory& GetPatterns() override { return *this; }
    void Paint() override;
    void PaintWithAlpha(double alpha) override;
    void PaintWithMask() override;
    void StrokePath() override;
    void FillPath() override;
    void ClipWithPath() override;
    void WriteText(const char* text) override;
    void SaveState() override;
    // Each call needs a matching SaveState before it, as cairo treats an extra restore as an
    // error.
    void RestoreState() override;
    void PushGroup() override;
    // Must follow a PushGroup. The caller owns the result, which is null when cairo could not make
    // the group's pattern.
    IDrawPattern* PopGroup() override;
    void ShowPage() override;
    void FlushToNative() override;
    void MarkDirty() override;
    void GetDeviceScale(double& x, double& y) override;

    void SetAntialias(int mode) override;
    void SetBlendMode(int mode) override;
    void SetFillRule(int rule) override;
    void SetTolerance(double tolerance) override;
    void SetLineWidth(double width) override;
    void SetLineCap(int cap) override;
    void SetLineJoin(int join) override;
    void SetDash(const double* dashes, int count, double offset) override;

    void Translate(double tx, double ty) override;
    void Scale(double sx, double sy) override;
    void Rotate(double angle) override;

    Core::C2DDoubleRectangle GetClipExtents() override;
    // Has nothing to drop: GetClipExtents works its answer out again on each call from cairo and
    // the top clip box.
    void ResetClipCache() override {}
    bool IsInClip(double x, double y) override;

    Core::C2DDoubleRectangle GetTextExtents(const char* text, TextExtentMode mode) override;
    void GetTextSize(const char* text, TextExtentMode mode, double& width, double& height) override;
    void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) override;
    void SetFontSize(double size) override;
    void SelectFont(Platform::Fonts::CNativeFont* nativeFont) override;
    void SelectFont(const IFont* font) override;

    IDrawPattern* NewRGB(double r, double g, double b) override;
    IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
    IDrawPattern* NewBitmap(const IBitmap& bitmap, double x, double y) override;
    IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
    IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1, double cy1,
                                            double radius1) override;

    /** Replaces the mask, taking over one reference (null clears it). */
    void AdoptMask(cairo_pattern_t* mask);
    // Lends the context without adding a reference; null after DetachContext.
    cairo_t* GetCairoContext() const { return mContext; }

protected:
    /** Flushes and stops drawing; the path and the selectors keep their references. */
    void DetachContext();

private:
    // Turns colours and bitmaps into mask patterns. cairo keeps no current mask, so the result is
    // stored in the surface until PaintWithMask uses it.
    class CairoMaskPatternSelector final : public virtual IDrawPatternSelect
    {
    public:
        explicit CairoMaskPatternSelector(CairoDrawSurface& surface) : mSurface(surface) {}
        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

    private:
        // Refers back to the surface that contains this selector, one reason why the surface
        // cannot be copied.
        CairoDrawSurface& mSurface;
    };

    // Sets the source directly on the context, where cairo keeps it as part of the state that
    // SaveState and RestoreState cover.
    class CairoSourcePatternSelector final : public virtual IDrawPatternSelect
    {
    public:
        explicit CairoSourcePatternSelector(cairo_t* cr);
        ~CairoSourcePatternSelector() override;
        CairoSourcePatternSelector(const CairoSourcePatternSelector&) = delete;
        CairoSourcePatternSelector& operator=(const CairoSourcePatternSelector&) = delete;
        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

    private:
        // Separate reference, released by the selector's destructor and not affected by
        // DetachContext.
        cairo_t* mContext;
    };

    void SelectNative(Platform::Fonts::CNativeFont* nativeFont, const IFontDescription& description);
    // Returns the text itself when it is plain ASCII, else the composed text made through mText;
    // null stays null.
    const char* Compose(const char* text);

    // The clip box in device space, exact where cairo's own extents are whole pixels; one entry
    // per saved state.
    struct SClipBox
    {
        // Left, top, right and bottom edges. Equal edges mean an empty clip, and ClipWithPath
        // never stores reversed ones.
        double x1, y1, x2, y2;
    };
    void InitClipBoxes();

    // The surface's own reference. It becomes null on detaching, while those in mPath and
    // mSourceSelector remain.
    cairo_t* mContext;
    // The last entry is the clip in force. SaveState and PushGroup add one, RestoreState and
    // PopGroup remove one, and the first is never removed.
    std::vector<SClipBox> mClipBoxes;
    CairoPath mPath;
    // Owned reference, or null for no mask. It lies outside cairo's state, so RestoreState does
    // not bring back an earlier mask.
    cairo_pattern_t* mMask = nullptr;
    // Created on the first request through QueryInterface and deleted by the destructor.
    IBitmap* mTargetBitmap = nullptr;
    CairoMaskPatternSelector mMaskSelector;
    CairoSourcePatternSelector mSourceSelector;
    char* mText = nullptr;
};

/** A surface over a native context handed in by a view; it gives the context back on Detach. */
class CAdaptedCairoSurface final : public CairoDrawSurface, public virtual IAdaptedDrawSurface
{
public:
    /** Null for a null context or when cairo fails; a negative side takes the clip box's. */
    static IAdaptedDrawSurface* Create(Platform::Bitmap::CBitmapContext* context, int width, int height);
    ~CAdaptedCairoSurface() override;
    Platform::Bitmap::CBitmapContext* Detach() override;

private:
    // Private so that Create, which tests the native context and cairo's result first, is the only
    // way to make one.
    CAdaptedCairoSurface(cairo_t* cr, Platform::Bitmap::CBitmapContext* context);
    // The context to hand back, null after Detach. It is not released by this class, and it must
    // stay valid until the flush in Detach or the destructor is done.
    Platform::Bitmap::CBitmapContext* mContextAdopted;
};

} // namespace Velmor::Graphics
