/*
 * Drops writes of an equal text and sends the others through the overridable StoreText to the
 * base.
 */
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"

#include "Velmor/Core/Text/TextFunctions.h"

namespace Velmor::DataModel::Objects
{

CCaptureString::CCaptureString(const char* text)
{
    // Goes straight to the base, so no derived StoreText sees this first text.
    TCaptureObject::DoSetValue(text != nullptr ? text : "");
}

CCaptureString::~CCaptureString() = default;

void CCaptureString::DoSetValue(const char* text)
{
    if (Core::AreStringsEqual(text, GetValueHolder().GetValue()))
        return;
    StoreText(text);
}

void CCaptureString::StoreText(const char* text)
{
    TCaptureObject::DoSetValue(text);
}

} // namespace Velmor::DataModel::Objects
