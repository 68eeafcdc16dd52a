#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <cstring>

namespace Velmor::AppEngine
{

/** The length in bytes of a string object's current text, for the ".length" sub-object. The
    string is borrowed and must outlive the holder. */
class CStringLength final
{
public:
    explicit CStringLength(DataModel::IConstCaptureString& string) noexcept : mString(&string) {}

    int GetLength() const
    {
        const char* text = mString->GetValue();
        return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    }

private:
    DataModel::IConstCaptureString* mString;
};

} // namespace Velmor::AppEngine
