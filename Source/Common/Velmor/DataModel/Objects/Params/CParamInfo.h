#pragma once

#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"

#include <memory>

namespace Velmor::DataModel::Objects
{

/** The description of one parameter. Without a mapper of its own it maps through an embedded
    linear mapper that follows its type and range; without a converter it gets a number
    converter with the type's default format. The info does not keep min below max nor the
    default inside the range (model objects clamp). One thread at a time; no lock.

    A converter the info owns is shared with the infos copied from it (and the default ones
    between every info of the process), since a converter only converts: it is reference
    counted, and GetValueToTextForChange gives the asker a copy of its own first. A borrowed
    converter is cloned by copies, as is any converter of another kind of info. A copy of an
    info that maps through its embedded mapper keeps that mapper's state in its own embedded one
    in place of an owned clone: it maps with the range it was copied with, as a clone would,
    and its range setters leave it so. */
class CParamInfo : public CObjectInfo, public virtual IParamInfo
{
public:
    /** Real, empty name, unit and comment, range and default 0. */
    CParamInfo();
    /** A given converter or mapper is taken over (owned); the metadata is cloned. */
    CParamInfo(EParamType type, const char* name, const char* unit, const char* comment, IParamValueToText* valueToText,
               double min, double max, double defaultValue, IParamPositionMapper* mapper = nullptr,
               const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    /** The copies own clones of the source's converter and current mapper. */
    CParamInfo(const CParamInfo& other);
    explicit CParamInfo(const IConstParamInfo& other);
    ~CParamInfo() override;
    CParamInfo& operator=(const CParamInfo& other);

    EParamType GetType() const override { return mType; }
    const char* GetUnit() const override { return mUnit.Get(); }
    const IParamValueToText* GetValueToText() const override { return mValueToText.get(); }
    const IParamPositionMapper* GetPositionMapper() const override { return mPositionMapper.Get(); }
    double GetMinValue() const override { return mMin; }
    double GetDefaultValue() const override { return mDefault; }
    double GetMaxValue() const override { return mMax; }

    void SetType(EParamType type) override;
    void SetUnit(const char* unit) override;
    void SetMinValue(double value) override;
    void SetDefaultValue(double value) override;
    void SetMaxValue(double value) override;
    void SetValueToText(IParamValueToText* converter, bool owned) override;
    void SetPositionMapper(IParamPositionMapper* mapper, bool owned) override;
    using CObjectInfo::CopyFrom;
    void CopyFrom(const IConstParamInfo& other) override;

    /** CopyFrom, except that the metadata stays this info's own. */
    virtual void CopyInfoFrom(const IConstParamInfo& other);

    /** The converter itself, for owners that adjust it (null never); one shared with other
        infos is first replaced by a clone of its own. */
    IParamValueToText* GetValueToTextForChange();

private:
    void CopyParamFields(const IConstParamInfo& other);
    /** Whether other maps through its embedded linear mapper. */
    static bool MapsThroughEmbedded(const IConstParamInfo& other);
    /** other's converter: shared when other owns it, else a clone. */
    static std::shared_ptr<IParamValueToText> ConverterOf(const IConstParamInfo& other);

    EParamType mType;
    Core::TValueStorage<const char*> mUnit;
    double mMin;
    double mMax;
    double mDefault;
    CLinearPositionMapper mLinearMapper;
    // Owned (and maybe shared) or borrowed (a holder that never deletes).
    std::shared_ptr<IParamValueToText> mValueToText;
    bool mValueToTextOwned = true;
    Core::TOwnership<IParamPositionMapper> mPositionMapper;
    // The embedded mapper stands for a clone taken at copy time: it no longer follows the range.
    bool mMapperCopied = false;
};

} // namespace Velmor::DataModel::Objects
