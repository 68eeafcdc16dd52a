#pragma once

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/Serialization/ISerializable.h"

#include <memory>
#include <vector>

namespace Velmor::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Velmor::Math

namespace Velmor::DataModel::Objects
{
class IDynamicPropertyValue;
class ICustomPropertyInitFactory;
} // namespace Velmor::DataModel::Objects

namespace Velmor::Runtime
{
class IConstDynamicObjectsDictionary;
class IDynamicObjectsDictionary;
} // namespace Velmor::Runtime

namespace Velmor::AppEngine
{

class CModelState;

namespace Detail
{

/** A list element: an identifier and a value, stored as "name" and "value". */
template <class T>
struct TNamedValue : public Serialization::ISerializable
{
    Core::CCharString name;
    T value{};

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
};

/** A list element holding an object of interface I (possibly none) and the initializer that a
    reader runs on an object it creates; copies share both. */
template <class I>
struct TNamedTypedPointer : public Serialization::ISerializable
{
    using Init = Core::TIArgCommand<I*>;
    Core::CCharString name;
    std::shared_ptr<I> value;
    std::shared_ptr<Init> init;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
};

/** A list element holding a nested state (deep-copied). */
struct SNamedState : public Serialization::ISerializable
{
    SNamedState();
    SNamedState(const SNamedState& other);
    SNamedState(SNamedState&&) noexcept;
    SNamedState& operator=(const SNamedState& other);
    SNamedState& operator=(SNamedState&&) noexcept;
    ~SNamedState() override;

    Core::CCharString name;
    std::unique_ptr<CModelState> value;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
};

} // namespace Detail

/** A snapshot of a model's persistent values, the model state format "version" 5: parameter
    values, curve, surface and custom property values (owned copies), texts, collection counts,
    one nested state per objects group and one per object with persistent metadata; plus the
    context it was taken or read under and the mode flag (set: a partial state, whose restore
    leaves unnamed objects alone). Lists are sorted by name (bytes, unsigned) after every capture
    and read. The property initializer factory is borrowed. Model thread; no lock. */
class CModelState final : public Serialization::ISerializable
{
public:
    using CParam = Detail::TNamedValue<double>;
    using CString = Detail::TNamedValue<Core::CCharString>;
    using CCount = Detail::TNamedValue<int>;
    using CCurve = Detail::TNamedTypedPointer<Math::IFunction>;
    using CSurface = Detail::TNamedTypedPointer<Math::IBinaryFunction>;
    using CProperty = Detail::TNamedTypedPointer<DataModel::Objects::IDynamicPropertyValue>;
    using CNested = Detail::SNamedState;

    static constexpr int kVersion = 5;

    explicit CModelState(DataModel::Objects::ICustomPropertyInitFactory* factory = nullptr);
    CModelState(const CModelState& other);
    CModelState& operator=(const CModelState&) = delete;
    ~CModelState() override;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** Reads the lists the stream's "version" carries (all of them on a partial stream); a list
        of a later version stays as it was. False on any failed list unless the stream is
        partial. Counts come from outside: a count the stream cannot back fails at once. */
    [[nodiscard]] bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** Empties the lists and the context; flags false; the factory stays. */
    void Clear();
    /** Answers the previous factory; every property element gets a fresh initializer of the new
        one, nested states included. */
    DataModel::Objects::ICustomPropertyInitFactory*
    SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory);
    /** Fresh initializers everywhere; the next restore binds every value again. */
    void ResetPropertyInitializers();

    /** Fills the state from the objects of the dictionary under the context (may be null). */
    void CaptureFromModel(const Runtime::IConstDynamicObjectsDictionary& objects,
                          const Containers::IConstNamedAttributes* context, bool partial);
    /** Writes the state into the objects of the dictionary; what it cannot place is skipped. */
    void RestoreToModel(Runtime::IDynamicObjectsDictionary& objects);

    std::vector<CParam> params;
    std::vector<CCurve> curves;
    std::vector<CSurface> surfaces;
    std::vector<CString> strings;
    std::vector<CProperty> properties;
    std::vector<CCount> collectionCounts;
    std::vector<CNested> groups;
    std::vector<CNested> meta;

    DataModel::Objects::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const noexcept { return mFactory; }
    bool AreInitializersApplied() const noexcept { return mInitializersApplied; }
    const Containers::CNamedAttributes& GetContext() const noexcept { return mContext; }
    bool GetModeFlag() const noexcept { return mModeFlag; }

private:
    void SortLists();
    std::shared_ptr<CProperty::Init> NewInit() const;

    DataModel::Objects::ICustomPropertyInitFactory* mFactory;
    bool mInitializersApplied = false;
    Containers::CNamedAttributes mContext;
    bool mModeFlag = false;
};

} // namespace Velmor::AppEngine
