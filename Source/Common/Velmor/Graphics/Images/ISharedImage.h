#pragma once

#include "Velmor/Graphics/Images/IImage.h"

namespace Velmor::Graphics
{

/** An image shared by several holders; the count is atomic. */
class ISharedImage : public virtual IImage
{
public:
    virtual ISharedImage* Share() = 0;
    virtual const ISharedImage* Share() const = 0;
    virtual int GetShareCount() const = 0;
    ~ISharedImage() override = default;
};

} // namespace Velmor::Graphics
