/*
 * Holds a parameter's description and controls who owns its text converter and position mapper.
 * The converter sits in a shared pointer whose deleter can be told not to delete, which lets
 * owned, shared and borrowed converters use one member. The mapper pointer leads either to a
 * separate object or to the linear mapper embedded in the info, so copying must redirect it
 * instead of copying the address. Setters update the field, then the embedded mapper if it still
 * follows the range, and notify last. Both copy operations go through CopyParamFields, which
 * prepares the new converter and mapper before replacing the old ones.
 */
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"
#include "Velmor/DataModel/Objects/ValueEquality.h"

#include <string_view>

namespace Velmor::DataModel::Objects
{

namespace
{
/** The type's default converter, one for the process and shared by every info that has it. */
std::shared_ptr<IParamValueToText> DefaultConverter(EParamType type)
{
    // The static pointer is itself a holder, so the use count of a default converter in an info is
    // at least 2.
    static const std::shared_ptr<IParamValueToText> whole =
        std::make_shared<CParamValueToText>(GetDefaultParamValueFormat(EParamType::Integer), false, "{value}");
    static const std::shared_ptr<IParamValueToText> real =
        std::make_shared<CParamValueToText>(GetDefaultParamValueFormat(EParamType::Real), false, "{value}");
    // Compares the format texts, not the types, so a type whose default format equals Real's
    // shares the Real converter.
    return std::string_view(GetDefaultParamValueFormat(type)) == GetDefaultParamValueFormat(EParamType::Real) ? real
                                                                                                             : whole;
}

/** Deletes an owned converter when its last holder goes, unless its owner gave it up. */
struct SConverterDeleter
{
    // Stored with the reference count, so changing it applies to all holders of this converter at
    // once.
    bool givenUp = false;
    void operator()(IParamValueToText* converter) const
    {
        if (!givenUp)
            delete converter;
    }
};

std::shared_ptr<IParamValueToText> Owned(IParamValueToText* converter)
{
    return std::shared_ptr<IParamValueToText>(converter, SConverterDeleter{});
}

// Uses the same deleter type as Owned, which lets SetValueToText find the flag later and turn a
// borrowed converter into an owned one.
std::shared_ptr<IParamValueToText> Borrowed(IParamValueToText* converter)
{
    return std::shared_ptr<IParamValueToText>(converter, SConverterDeleter{true});
}
} // namespace

bool CParamInfo::MapsThroughEmbedded(const IConstParamInfo& other)
{
    const auto* info = dynamic_cast<const CParamInfo*>(&other);
    // Compares addresses: a separate linear mapper passed to SetPositionMapper does not count as
    // embedded and is cloned by copies.
    return info != nullptr && info->mPositionMapper.Get() == &info->mLinearMapper;
}

std::shared_ptr<IParamValueToText> CParamInfo::ConverterOf(const IConstParamInfo& other)
{
    // A borrowed converter is cloned because its lifetime is decided outside the info, and a copy
    // may outlive it.
    if (const auto* info = dynamic_cast<const CParamInfo*>(&other); info != nullptr && info->mValueToTextOwned)
        return info->mValueToText;
    return Owned(other.GetValueToText()->Clone());
}

CParamInfo::CParamInfo() : CParamInfo(EParamType::Real, "", "", "", nullptr, 0.0, 0.0, 0.0)
{
}

// Without a given mapper the pointer leads into this object and is marked as not owned, so
// releasing it never deletes a member.
CParamInfo::CParamInfo(EParamType type, const char* name, const char* unit, const char* comment,
                       IParamValueToText* valueToText, double min, double max, double defaultValue,
                       IParamPositionMapper* mapper, const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata),
      mType(type),
      mMin(min),
      mMax(max),
      mDefault(defaultValue),
      mLinearMapper(type, min, max),
      mValueToText(valueToText != nullptr ? Owned(valueToText) : DefaultConverter(type)),
      mPositionMapper(mapper != nullptr ? mapper : &mLinearMapper, mapper != nullptr)
{
    mUnit.Store(unit);
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstParamInfo(),
      IParamInfo(),
      CObjectInfo(other),
      mType(other.mType),
      mMin(other.mMin),
      mMax(other.mMax),
      mDefault(other.mDefault),
      mLinearMapper(other.mType, other.mMin, other.mMax),
      mValueToText(ConverterOf(other)),
      mMapperCopied(MapsThroughEmbedded(other))
{
    // Takes the mapper's state, not other's range, since the two can differ. If other was copied
    // at 0..1 and its maximum then set to 2, this copy has maximum 2 and still maps over 0..1.
    if (mMapperCopied)
        mLinearMapper = dynamic_cast<const CParamInfo&>(other).mLinearMapper;
    // Must point at this object's own embedded mapper; other's address would dangle once other is
    // destroyed.
    mPositionMapper.Set(mMapperCopied ? &mLinearMapper : other.GetPositionMapper()->Clone(), !mMapperCopied);
    mUnit.Store(other.GetUnit());
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(other),
      mType(other.GetType()),
      mMin(other.GetMinValue()),
      mMax(other.GetMaxValue()),
      mDefault(other.GetDefaultValue()),
      mLinearMapper(mType, mMin, mMax),
      mValueToText(ConverterOf(other)),
      mMapperCopied(MapsThroughEmbedded(other))
{
    // The cast to a reference cannot throw here: the flag is set only when other is a CParamInfo.
    if (mMapperCopied)
        mLinearMapper = dynamic_cast<const CParamInfo&>(other).mLinearMapper;
    mPositionMapper.Set(mMapperCopied ? &mLinearMapper : other.GetPositionMapper()->Clone(), !mMapperCopied);
    mUnit.Store(other.GetUnit());
}

CParamInfo::~CParamInfo()
{
    // Releases the converter before the mapper; the member order alone would do it the other way
    // round.
    mValueToText.reset();
    mPositionMapper.Reset();
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    // A memberwise assignment would leave the mapper pointer aimed at other's embedded mapper. The
    // cast selects the parameter overload among the CopyFrom functions.
    CopyFrom(static_cast<const IConstParamInfo&>(other));
    return *this;
}

void CParamInfo::SetType(EParamType type)
{
    if (type == mType)
        return;
    mType = type;
    // A mapper that stands for a clone keeps the type and range it was copied with; only the
    // info's own field changes.
    if (!mMapperCopied)
        mLinearMapper.SetType(type);
    NotifyChange();
}

void CParamInfo::SetUnit(const char* unit)
{
    mUnit.Store(unit); // copies before freeing: unit may be our own
    NotifyChange();
}

void CParamInfo::SetMinValue(double value)
{
    if (ParamFloatEquals()(value, mMin))
        return;
    mMin = value;
    if (!mMapperCopied)
        mLinearMapper.SetMinValue(value);
    NotifyChange();
}

void CParamInfo::SetDefaultValue(double value)
{
    if (ParamFloatEquals()(value, mDefault))
        return;
    // The mapper has no part in the default, and the value is stored even when it lies outside the
    // range.
    mDefault = value;
    NotifyChange();
}

void CParamInfo::SetMaxValue(double value)
{
    if (ParamFloatEquals()(value, mMax))
        return;
    mMax = value;
    if (!mMapperCopied)
        mLinearMapper.SetMaxValue(value);
    NotifyChange();
}

void CParamInfo::SetValueToText(IParamValueToText* converter, bool owned)
{
    if (converter != mValueToText.get())
    {
        // Drops only this info's hold on the old converter; infos that share it keep it alive.
        mValueToText = owned ? Owned(converter) : Borrowed(converter);
        mValueToTextOwned = owned;
    }
    else if (owned != mValueToTextOwned)
    {
        // The same converter taken over or given up. One shared with copies is theirs as well:
        // it stays owned.
        auto* deleter = std::get_deleter<SConverterDeleter>(mValueToText);
        // A default converter has no such deleter and cannot be given up. When two infos share a
        // converter the count is 2, so a request to give it up is ignored and the owned flag stays
        // true.
        if (deleter != nullptr && (owned || mValueToText.use_count() == 1))
        {
            deleter->givenUp = !owned;
            mValueToTextOwned = owned;
        }
    }
    // Reached on every path, even when neither converter nor ownership changed.
    NotifyChange();
}

IParamValueToText* CParamInfo::GetValueToTextForChange()
{
    // A default converter is always replaced by a clone here, so adjusting it cannot alter other
    // infos. A borrowed one is returned as it is, and changes to it reach the lender's object.
    if (mValueToTextOwned && mValueToText.use_count() > 1)
        mValueToText = Owned(mValueToText->Clone());
    return mValueToText.get();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, bool owned)
{
    mPositionMapper.Set(mapper, owned);
    // The embedded mapper may still hold a copied range, but it is no longer the one in use.
    mMapperCopied = false;
    NotifyChange();
}

void CParamInfo::CopyParamFields(const IConstParamInfo& other)
{
    // Clone first: other may be this info, whose converter and mapper are about to go.
    std::shared_ptr<IParamValueToText> converter = ConverterOf(other);
    // Decided before any field changes, because with other being this info the answer depends on
    // the mapper pointer replaced below.
    const bool embedded = MapsThroughEmbedded(other);
    IParamPositionMapper* mapper = embedded ? &mLinearMapper : other.GetPositionMapper()->Clone();
    mDefault = other.GetDefaultValue();
    mMax = other.GetMaxValue();
    mMin = other.GetMinValue();
    mType = other.GetType();
    if (embedded)
    {
        // other's mapper as it maps now, standing for the clone a copy takes.
        mLinearMapper = dynamic_cast<const CParamInfo&>(other).mLinearMapper;
    }
    else
    {
        // The embedded mapper is not in use in this case, but it is kept in step with the new type
        // and range.
        mLinearMapper.SetMaxValue(mMax);
        mLinearMapper.SetMinValue(mMin);
        mLinearMapper.SetType(mType);
    }
    mUnit.Store(other.GetUnit());
    mValueToText = std::move(converter);
    // ConverterOf returns either a shared owned converter or a fresh clone, so the result is owned
    // in both cases.
    mValueToTextOwned = true;
    mPositionMapper.Set(mapper, !embedded);
    mMapperCopied = embedded;
}

void CParamInfo::CopyFrom(const IConstParamInfo& other)
{
    CopyObjectInfo(other);
    CopyParamFields(other);
    // Notifies after both parts are copied, so listeners find the new description complete.
    NotifyChange();
}

void CParamInfo::CopyInfoFrom(const IConstParamInfo& other)
{
    AssignNameAndComment(other);
    CopyParamFields(other);
    NotifyChange();
}

} // namespace Velmor::DataModel::Objects
