#pragma once

#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

// A chain of records, each holding "depth" and the next one as "inner", so that a document of
// any nesting can be written and its depth read back.
struct CNestedRecord : public virtual Velmor::Serialization::ISerializable
{
    explicit CNestedRecord(int d = 0) : depth(d) {}

    bool SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const override
    {
        if (!stream.WriteInt("depth", depth))
            return false;
        return depth == 0 || stream.WriteObject("inner", CNestedRecord(depth - 1));
    }

    bool DeSerializeFrom(const Velmor::Serialization::IReadDataStream& stream) override
    {
        if (!stream.ReadInt("depth", depth) || depth < 0)
            return false;
        if (depth == 0)
            return true;
        CNestedRecord inner;
        return stream.ReadObject("inner", inner) && inner.depth == depth - 1;
    }

    int depth = 0;
};
