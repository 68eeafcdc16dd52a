#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/ValueText/CParamDataToText.h"
#include "Velmor/DataModel/CaptureTemplates/TBaseCaptureObjectLink.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::DataModel::Objects
{

using CParamToStringLinkBase = TBaseCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>,
                                                      TICaptureObject<const char*, IConstStringInfo>>;

/** A string that shows a parameter's value as text (by default the parameter's own text of
    the value followed by its unit). A change of the parameter's info or of the converter
    writes the text again. */
class CCaptureParamToStringLink : public CParamToStringLinkBase
{
public:
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
    using IString = TICaptureObject<const char*, IConstStringInfo>;

    CCaptureParamToStringLink(IConstParam* source, IString* destination);
    ~CCaptureParamToStringLink() override;

    /** For the owner that adjusts the format or the content. */
    CParamDataToText& GetConverter() noexcept { return mConverter; }

protected:
    void Update() override;
    void OnSourceDetached() override;
    void OnSourceAttached() override;

private:
    void OnConverterChanged();
    void OnSourceInfoChanged();

    CParamDataToText mConverter;
    Core::TCommand<CCaptureParamToStringLink> mConverterCommand;
    Core::TCommand<CCaptureParamToStringLink> mSourceInfoCommand;
    IConstParam* mWatchedSource = nullptr;
};

} // namespace Velmor::DataModel::Objects
