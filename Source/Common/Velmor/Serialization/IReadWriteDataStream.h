#pragma once

#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Serialization
{

/** A stream that can be both read and written; implemented by the data objects. */
class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
    // One context for both sides, so that calls through this interface are not ambiguous.
    const void* GetContext() const override = 0;
};

} // namespace Velmor::Serialization
