#pragma once

#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"

namespace Velmor::Serialization
{
/** Probes a typed record without creating anything: handed to ReadObject, it notes that the
    record exists, the stream's mode flag and, only on a stream whose mode flag is set, whether
    "isNull" (and its value) and "type" are stored. */
class CTypeDeSerializerTester final : public virtual IDeSerialize
{
public:
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        mModeFlag = stream.GetModeFlag();
        mVisited = true;
        if (mModeFlag)
        {
            mHasIsNull = stream.ReadBool("isNull", mIsNull);
            char* type = nullptr;
            mHasType = stream.ReadString("type", type);
            delete[] type;
        }
        return true;
    }

    bool GetModeFlag() const noexcept { return mModeFlag; }
    bool WasVisited() const noexcept { return mVisited; }
    bool HasIsNull() const noexcept { return mHasIsNull; }
    /** The stored "isNull", false when it was not read. */
    bool IsNull() const noexcept { return mHasIsNull && mIsNull; }
    bool HasType() const noexcept { return mHasType; }

private:
    bool mModeFlag = false;
    bool mVisited = false;
    bool mHasIsNull = false;
    bool mIsNull = false;
    bool mHasType = false;
};
} // namespace Velmor::Serialization
