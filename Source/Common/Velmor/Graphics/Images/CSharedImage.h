/*
 * Declares an image whose copies are made by sharing a counted record rather than by copying the
 * object. Each wrapper stands for one count, taken before it is built and given back by its
 * destructor.
 */
#pragma once

#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/Images/ISharedImage.h"
#include "Velmor/Graphics/TSharedNativeRecord.h"

namespace Velmor::Graphics
{

/** An image through a record shared by every share of it; the last share releases the image. */
class CImage : public virtual IImage
{
public:
    explicit CImage(NativeImageRef image);
    ~CImage() override;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    NativeImageRef GetNativeHandle() override;
    const Platform::Bitmap::CImage* GetNativeHandle() const override;
    Core::C2DSize GetSize() const override;
    int GetBitsPerPixel() const override;

protected:
    using CRecord = TSharedNativeRecord<NativeImageRef>;
    // Takes over a share the caller has already counted; passing an uncounted record would release
    // the image too early.
    explicit CImage(CRecord* record) : mRecord(record) {}
    CRecord* mRecord;
};

// Virtual inheritance leaves a single IImage base, so the accessors of CImage also serve
// ISharedImage.
class CSharedImage : public CImage, public virtual ISharedImage
{
public:
    explicit CSharedImage(NativeImageRef image) : CImage(image) {}
    ISharedImage* Share() override;
    const ISharedImage* Share() const override;
    int GetShareCount() const override;

private:
    explicit CSharedImage(CRecord* record) : CImage(record) {}
};

} // namespace Velmor::Graphics
