#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Runtime/TypeIds.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"

#include <memory>

namespace Velmor::Serialization
{
/** Reads a typed record (as CTypeSerializer writes it) into a slot of interface I, re-creating the
    object through the class registry when the stored class differs from the one in the slot, and
    reading into the present object when it is the same class.

    The slot is the reader's own by default, or one given by its owner. The reader never releases
    what was in the slot before: the slot's owner compares and releases. A copy or a relocation of
    a reader that uses its own slot keeps using its own slot, so vectors of readers work. An
    optional command, borrowed, sees every object the reader creates before it is read. */
template <class I>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
    using ICreatedCommand = Core::TIArgCommand<I*>;

    /** Its own slot, empty; Set puts a start object in it (not owned by the reader). */
    TRuntimeDeSerializer() noexcept = default;
    /** Fills *target instead; a null target makes every read fail. */
    explicit TRuntimeDeSerializer(I** target, ICreatedCommand* onCreated = nullptr) noexcept
        : mUsesOwnSlot(false), mTarget(target), mOnCreated(onCreated)
    {
    }

    TRuntimeDeSerializer(const TRuntimeDeSerializer&) noexcept = default;
    TRuntimeDeSerializer& operator=(const TRuntimeDeSerializer&) noexcept = default;

    I* Get() const noexcept
    {
        I* const* target = Target();
        return target != nullptr ? *target : nullptr;
    }
    void Set(I* object) noexcept
    {
        if (I** target = Target())
            *target = object;
    }
    void SetOnCreated(ICreatedCommand* onCreated) noexcept { mOnCreated = onCreated; }

    /** True when an object or a null record was read. */
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        I** target = Target();
        if (target == nullptr)
            return false;
        bool isNull = false;
        const bool hasIsNull = stream.ReadBool("isNull", isNull);
        if (hasIsNull && isNull)
        {
            *target = nullptr;
            return true;
        }
        const bool modeFlag = stream.GetModeFlag();
        if (!hasIsNull && !modeFlag)
            return false;

        char* storedType = nullptr;
        if (stream.ReadString("type", storedType))
        {
            const std::unique_ptr<char[]> type(storedType);
            I* current = *target;
            if (current != nullptr && Runtime::AreIdsEqual(current->GetTypeId(), type.get()))
                return ReadContent(stream, *current, type.get());

            I* created = Runtime::CreateTypedObject<I>(type.get());
            if (created == nullptr)
            {
                *target = nullptr;
                return false;
            }
            if (mOnCreated != nullptr)
                mOnCreated->Execute(created);
            if (!ReadContent(stream, *created, type.get()))
            {
                delete created;
                *target = nullptr;
                return false;
            }
            *target = created;
            return true;
        }

        if (!modeFlag || *target == nullptr)
            return false;
        return ReadContent(stream, **target, (*target)->GetTypeId());
    }

private:
    /** Forwards to the object and notes that the nested object existed. */
    class CVisit final : public IDeSerialize
    {
    public:
        explicit CVisit(IDeSerialize& target) noexcept : mTarget(target) {}
        bool DeSerializeFrom(const IReadDataStream& stream) override
        {
            visited = true;
            return mTarget.DeSerializeFrom(stream);
        }
        bool visited = false;

    private:
        IDeSerialize& mTarget;
    };

    static bool ReadContent(const IReadDataStream& stream, I& object, const char* classId)
    {
        IDeSerialize& content = object;
        CVisit visit(content);
        const bool read = stream.ReadObject(CTypeSerializer::GetContentName(classId).c_str(), visit);
        if (visit.visited)
            return read;
        // Records written under the plain name are still read.
        return stream.ReadObject("content", content);
    }

    I* const* Target() const noexcept { return mUsesOwnSlot ? &mSlot : mTarget; }
    I** Target() noexcept { return mUsesOwnSlot ? &mSlot : mTarget; }

    bool mUsesOwnSlot = true;
    I** mTarget = nullptr;
    I* mSlot = nullptr;
    ICreatedCommand* mOnCreated = nullptr;
};
} // namespace Velmor::Serialization
