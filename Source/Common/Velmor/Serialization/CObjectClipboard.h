#pragma once

#include "Velmor/Serialization/IObjectClipboard.h"

namespace Velmor::Core
{
class CCharString;
}

namespace Velmor::System
{
class IClipboard;
class IClipboardData;
} // namespace Velmor::System

namespace Velmor::Serialization
{

/** The object clipboard over a platform clipboard. An object is stored under the type name
    "_TarnwickAudio_-[" + data type + "]-" + name, as the compact XML text of a "ClipboardData"
    document (holding "DataType", the class identifier, for typed copies, and the object as
    "Data") followed by its terminating NUL. Copies add to what the clipboard holds; call Clear
    first to leave only the new object. The platform clipboard is borrowed and must outlive this
    object; thread safety is the platform clipboard's. */
class CObjectClipboard final : public IObjectClipboard
{
public:
    explicit CObjectClipboard(System::IClipboard& clipboard);

    /** The context handed to every document built here (borrowed; null by default). */
    void SetContext(const void* context) { mContext = context; }

    /** out = "_TarnwickAudio_-[" + dataType + "]-" + payload; the names other code announces
        on the clipboard are built with it. */
    static void WrapClipboardText(const char* payload, const char* dataType, Core::CCharString& out);

    bool Clear() override;
    bool CopyTyped(const ITypeSerializable& object, const char* name, const char* dataType) override;
    bool Copy(const ISerialize& object, const char* name, const char* dataType) override;
    bool HasObject(const char* name, const char* dataType) const override;
    bool HasCompatibleObject(const char* interfaceId, const char* dataType) const override;
    bool Paste(IDeSerialize& target, const char* name, const char* dataType) const override;
    void* CreateObjectFromClipboard(const char* interfaceId, const char* dataType) const override;

private:
    bool CopyAs(const ISerialize& object, const char* classId, const char* suffix, const char* dataType);
    /** The class identifier stored in the item of that type; false when the item is missing,
        does not parse or names no class. */
    bool ReadStoredClassId(const char* typeName, Core::CCharString& classId) const;

    System::IClipboard& mClipboard;
    const void* mContext = nullptr;
};

} // namespace Velmor::Serialization
