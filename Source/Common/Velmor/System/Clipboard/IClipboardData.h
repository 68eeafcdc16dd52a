#pragma once

namespace Velmor::System
{

/** The bytes of one clipboard item, handed to the caller by IClipboard::GetData.
    The bytes stay valid for as long as the caller keeps this object, whatever
    happens to the clipboard in the meantime. */
class IClipboardData
{
public:
    virtual ~IClipboardData() = default;

    virtual const void* GetBytes() const = 0;
    virtual int GetSize() const = 0;
};

} // namespace Velmor::System
