/*
 * Implements images that hold one counted record in common, so sharing adds a count and a small
 * wrapper instead of copying pixels. Size and depth are read from the native image's layout at
 * each call.
 */
#include "Velmor/Graphics/Images/CSharedImage.h"

#include "Platform/Bitmap/BitmapContext.h"

namespace Velmor::Graphics
{

namespace PB = Platform::Bitmap;

CImage::CImage(NativeImageRef image) : mRecord(new CRecord(image)) {}

CImage::~CImage()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last share; others
    // must not touch the record afterwards.
    if (mRecord->shareCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    if (mRecord->ownsHandle)
        PB::ReleaseImage(mRecord->handle);
    delete mRecord;
}

NativeImageRef CImage::GetNativeHandle() { return mRecord->handle; }

const Platform::Bitmap::CImage* CImage::GetNativeHandle() const { return mRecord->handle; }

Core::C2DSize CImage::GetSize() const
{
    const PB::SContextLayout& layout = PB::GetImageLayout(mRecord->handle);
    return Core::C2DSize(layout.width, layout.height);
}

int CImage::GetBitsPerPixel() const { return PB::GetImageLayout(mRecord->handle).bitsPerPixel; }

ISharedImage* CSharedImage::Share()
{
    // Counted before the wrapper exists, because the record constructor adds no share itself.
    mRecord->AddShare();
    return new CSharedImage(mRecord);
}

const ISharedImage* CSharedImage::Share() const { return const_cast<CSharedImage*>(this)->Share(); }

int CSharedImage::GetShareCount() const { return mRecord->shareCount.load(); }

} // namespace Velmor::Graphics
