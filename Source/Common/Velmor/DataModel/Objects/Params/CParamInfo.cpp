#include "Velmor/DataModel/Objects/Params/CParamInfo.h"

#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"
#include "Velmor/DataModel/Objects/ValueEquality.h"

namespace Velmor::DataModel::Objects
{

namespace
{
IParamValueToText* DefaultConverter(EParamType type)
{
    return new CParamValueToText(GetDefaultParamValueFormat(type), false, "{value}");
}
} // namespace

CParamInfo::CParamInfo() : CParamInfo(EParamType::Real, "", "", "", nullptr, 0.0, 0.0, 0.0)
{
}

CParamInfo::CParamInfo(EParamType type, const char* name, const char* unit, const char* comment,
                       IParamValueToText* valueToText, double min, double max, double defaultValue,
                       IParamPositionMapper* mapper, const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata),
      mType(type),
      mMin(min),
      mMax(max),
      mDefault(defaultValue),
      mLinearMapper(type, min, max),
      mValueToText(valueToText != nullptr ? valueToText : DefaultConverter(type), true),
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
      mValueToText(other.GetValueToText()->Clone(), true),
      mPositionMapper(other.GetPositionMapper()->Clone(), true)
{
    mUnit.Store(other.GetUnit());
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(other),
      mType(other.GetType()),
      mMin(other.GetMinValue()),
      mMax(other.GetMaxValue()),
      mDefault(other.GetDefaultValue()),
      mLinearMapper(mType, mMin, mMax),
      mValueToText(other.GetValueToText()->Clone(), true),
      mPositionMapper(other.GetPositionMapper()->Clone(), true)
{
    mUnit.Store(other.GetUnit());
}

CParamInfo::~CParamInfo()
{
    mValueToText.Reset();
    mPositionMapper.Reset();
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    CopyFrom(static_cast<const IConstParamInfo&>(other));
    return *this;
}

void CParamInfo::SetType(EParamType type)
{
    if (type == mType)
        return;
    mType = type;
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
    mLinearMapper.SetMinValue(value);
    NotifyChange();
}

void CParamInfo::SetDefaultValue(double value)
{
    if (ParamFloatEquals()(value, mDefault))
        return;
    mDefault = value;
    NotifyChange();
}

void CParamInfo::SetMaxValue(double value)
{
    if (ParamFloatEquals()(value, mMax))
        return;
    mMax = value;
    mLinearMapper.SetMaxValue(value);
    NotifyChange();
}

void CParamInfo::SetValueToText(IParamValueToText* converter, bool owned)
{
    mValueToText.Set(converter, owned);
    NotifyChange();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, bool owned)
{
    mPositionMapper.Set(mapper, owned);
    NotifyChange();
}

void CParamInfo::CopyParamFields(const IConstParamInfo& other)
{
    // Clone first: other may be this info, whose converter and mapper are about to go.
    IParamValueToText* converter = other.GetValueToText()->Clone();
    IParamPositionMapper* mapper = other.GetPositionMapper()->Clone();
    mDefault = other.GetDefaultValue();
    mMax = other.GetMaxValue();
    mMin = other.GetMinValue();
    mType = other.GetType();
    mLinearMapper.SetMaxValue(mMax);
    mLinearMapper.SetMinValue(mMin);
    mLinearMapper.SetType(mType);
    mUnit.Store(other.GetUnit());
    mValueToText.Set(converter, true);
    mPositionMapper.Set(mapper, true);
}

void CParamInfo::CopyFrom(const IConstParamInfo& other)
{
    CopyObjectInfo(other);
    CopyParamFields(other);
    NotifyChange();
}

void CParamInfo::CopyInfoFrom(const IConstParamInfo& other)
{
    AssignNameAndComment(other);
    CopyParamFields(other);
    NotifyChange();
}

} // namespace Velmor::DataModel::Objects
