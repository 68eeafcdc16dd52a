#pragma once

#include "Velmor/Containers/TextHashMap.h"
#include "Velmor/Serialization/IReadWriteDataStream.h"

#include <cstdint>

namespace Velmor::Serialization
{

class CIncrementalDataBuffer;
class CSharedDataBuffer;

/** An undo snapshot held in memory: a read-write data stream that knows the previous snapshot
    (its parent, borrowed) and shares with it every written value that did not change, nested
    objects included, so that a long history costs memory only for what changed. Reads look at
    this object only, never at the parent. A partial object (mode flag set) carries only some
    of a target's values, such as the differences between two snapshots. One thread at a time. */
class CIncrementalMemDataObject : public virtual IReadWriteDataStream
{
public:
    /** Unchanged starts true exactly when there is a parent. */
    CIncrementalMemDataObject(CIncrementalMemDataObject* parent, bool partial, const void* context);
    explicit CIncrementalMemDataObject(const void* context);
    ~CIncrementalMemDataObject() override;
    CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
    CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;

    bool GetModeFlag() const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadString(const char* name, char*& value) const override;
    bool ReadBinary(const char* name, void*& data, int& size) const override;
    bool ReadBinary(const char* name, void*& data, std::uint64_t& size) const override;
    bool ReadObject(const char* name, IDeSerialize& target) const override;
    bool ReadBinaryInto(const char* name, void* buffer, std::uint64_t& size) const override;
    const void* GetContext() const override;

    virtual bool HasValue(const char* name) const;
    /** A value equal to the parent's value of the same name shares the parent's record. A null
        or empty name stores nothing and answers false. */
    bool WriteBool(const char* name, bool value) override;
    bool WriteInt(const char* name, int value) override;
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteFloat(const char* name, float value) override;
    bool WriteDouble(const char* name, double value) override;
    bool WriteString(const char* name, const char* value) override;
    bool WriteBinary(const char* name, const void* data, std::uint64_t size) override;
    /** A nested object that stayed equal to the parent's shares the parent's record. The nested
        object is kept also when the source fails; answers the source's result. */
    bool WriteObject(const char* name, const ISerialize& source) override;
    virtual void RemoveAll();
    virtual bool RemoveValue(const char* name);

    CIncrementalMemDataObject* GetParent() const noexcept { return mParent; }
    /** Also clears unchanged: the values are no longer compared with this parent's. */
    void SetParent(CIncrementalMemDataObject* parent) noexcept;
    bool IsUnchanged() const noexcept { return mUnchanged; }
    void ResetUnchanged() noexcept { mUnchanged = mParent != nullptr; }

    /** Fills out (empty, parentless) with what to holds and from does not share: every value of
        to that is new or different, nested objects as their own differences. out is partial
        when some value of to was left out. from and to must be adjacent snapshots (one the
        other's parent); otherwise false and nothing is done. */
    static bool BuildDifference(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to,
                                CIncrementalMemDataObject& out);

    /** The buffer of that name, or null; two objects that share a value answer the same one. */
    const CIncrementalDataBuffer* GetBuffer(const char* name) const;
    int GetCount() const noexcept { return static_cast<int>(mValues.size()); }

private:
    using Map = Containers::TTextHashMap<CSharedDataBuffer*>;

    CSharedDataBuffer* FindRecord(const char* name) const;
    /** Stores one reference of the record under name (the caller's reference moves in). */
    void Put(const char* name, CSharedDataBuffer* record);
    template <class T>
    bool WriteValue(const char* name, T value, bool (CIncrementalDataBuffer::*write)(T));
    bool WriteBytes(const char* name, const void* data, std::uint64_t size);
    static void Diff(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to,
                     CIncrementalMemDataObject& out);

    CIncrementalMemDataObject* mParent;
    Map mValues;
    bool mUnchanged;
    bool mPartial;
    const void* mContext;
};

} // namespace Velmor::Serialization
