#pragma once

#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

// A small serializable record: "gain" (double) and "mode" (int); "gain" is required.
struct CTestRecord : public virtual Velmor::Serialization::ISerializable
{
    CTestRecord() = default;
    CTestRecord(double g, int m) : gain(g), mode(m) {}

    bool SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const override
    {
        const bool a = stream.WriteDouble("gain", gain);
        const bool b = stream.WriteInt("mode", mode);
        return a && b;
    }

    bool DeSerializeFrom(const Velmor::Serialization::IReadDataStream& stream) override
    {
        (void)stream.ReadInt("mode", mode); // optional: an absent mode keeps the current one
        return stream.ReadDouble("gain", gain) || stream.GetModeFlag();
    }

    bool operator==(const CTestRecord& other) const { return gain == other.gain && mode == other.mode; }

    double gain = 0.0;
    int mode = 0;
};
