#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"

namespace Velmor::DataModel::Objects
{

/** Shows an index as one of a list of texts ("Off;On"); the first text stands for the offset.
    Reading matches the texts (ignoring case unless told otherwise) and falls back to a number,
    which is taken as the value itself. */
class CEnumToText : public IParamValueToText
{
public:
    CEnumToText(const char* texts, int offset);

    /** Replaces the texts by the ";"-separated items (empty items kept) and sets the offset. */
    void SetValues(const char* texts, int offset);
    void SetCaseSensitive(bool caseSensitive) noexcept { mCaseSensitive = caseSensitive; }
    int GetOffset() const noexcept { return mOffset; }
    int GetCount() const noexcept { return mTexts.GetCount(); }

    /** "Out Of Bounds" for an index outside the list. */
    void ValueToText(char*& out, double value) const override;
    bool TextToValue(const char* text, double& out) const override;
    IParamValueToText* Clone() const override;

private:
    Core::TDynamicVector<Core::CCharString> mTexts;
    int mOffset = 0;
    bool mCaseSensitive = false;
};

} // namespace Velmor::DataModel::Objects
