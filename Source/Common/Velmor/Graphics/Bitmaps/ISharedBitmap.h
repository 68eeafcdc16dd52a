#pragma once

#include "Velmor/Graphics/Bitmaps/IBitmap.h"

namespace Velmor::Graphics
{

/** A bitmap whose pixels several holders share without copying; the last share frees them. The
    count is atomic, so shares may be released on any thread. */
class ISharedBitmap : public virtual IBitmap
{
public:
    /** A new share of the same pixels, owned by the caller. */
    virtual ISharedBitmap* Share() = 0;
    virtual const ISharedBitmap* Share() const = 0;
    virtual int GetShareCount() const = 0;
    ~ISharedBitmap() override = default;
};

} // namespace Velmor::Graphics
