#pragma once

#include "Velmor/Graphics/Bitmaps/CBitmap.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

namespace Velmor::Graphics
{

/** A bitmap whose record can be shared: Share answers a new bitmap over the same pixels. */
class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
    explicit CSharedBitmap(BitmapContextRef context = nullptr) : CBitmap(context) {}
    ISharedBitmap* Share() override;
    const ISharedBitmap* Share() const override;
    int GetShareCount() const override;

protected:
    explicit CSharedBitmap(CBitmapRecord* record) : CBitmap(record) {}
};

/** A device-independent bitmap made at a requested depth, which it keeps while it has no pixels. */
class CDIBBitmap : public CSharedBitmap
{
public:
    CDIBBitmap(const Core::C2DSize& size, int depth);
    int GetBitsPerPixel() const override;

private:
    int mDepth;
};

/** A bitmap over an existing context; it can leave the context alone at teardown. */
class CBitmapAdapter : public CBitmap
{
public:
    explicit CBitmapAdapter(BitmapContextRef context) : CBitmap(context) {}
    void SetNativeHandle(BitmapContextRef context) override { CBitmap::SetNativeHandle(context); }
    /** Hands the context back; the record keeps none. */
    virtual BitmapContextRef Detach();
    void SetOwnsNativeHandle(bool owns);
};

} // namespace Velmor::Graphics
