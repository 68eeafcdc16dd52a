#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectWrapper.h"

namespace Velmor::DataModel::Objects
{

class IParamInfo;
class IParamValueToText;

/** A string object whose text, a ";"-separated list, becomes the value texts of a parameter:
    every changed text rebuilds an enumeration converter and lends it to the parameter's info;
    an empty text lends the default converter instead, when there is one. The texts follow a
    change of the info's minimum. The info must outlive the builder or be disconnected from it
    first. When the builder lets the info go (Disconnect, teardown) while the info still shows
    one of its converters, the info is handed its own clone of that converter, so it keeps its
    texts and never points at a converter the builder frees. One thread; no lock. */
class CParamTextEnumValueBuilderString : public CCaptureString,
                                         public virtual TICaptureObjectWrapper<const char*, IConstStringInfo>
{
public:
    /** The default converter is taken over (may be null). */
    CParamTextEnumValueBuilderString(IParamInfo& info, IParamValueToText* defaultConverter);
    ~CParamTextEnumValueBuilderString() override;

    void SetCaseSensitive(bool caseSensitive);
    /** Stops serving the info; later texts change only the string. */
    void Disconnect() override;

protected:
    void StoreText(const char* text) override;

private:
    void UpdateConverter();
    void OnInfoChanged();
    int GetRoundedMinimum() const;

    CEnumToText mEnumConverter;
    Core::TOwnership<IParamValueToText> mDefaultConverter;
    IParamInfo* mInfo;
    Core::TCommand<CParamTextEnumValueBuilderString> mInfoListener;
};

} // namespace Velmor::DataModel::Objects
