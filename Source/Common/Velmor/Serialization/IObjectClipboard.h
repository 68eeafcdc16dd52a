#pragma once

namespace Velmor::Serialization
{

class IDeSerialize;
class ISerialize;
class ITypeSerializable;

/** Copies serializable objects to a clipboard and pastes them back. Each object is one clipboard
    item whose type name tells what it is (a data type chosen by the caller, then a name or the
    object's class identifier), so a paste can pick it out among other contents. A null name or
    data type in a query matches any. Failures are false or null results. */
class IObjectClipboard
{
public:
    virtual ~IObjectClipboard() = default;

    virtual bool Clear() = 0;
    /** Copies an object that names its class; the item is named after the class unless a name
        is given, and a paste can re-create the class. */
    virtual bool CopyTyped(const ITypeSerializable& object, const char* name, const char* dataType) = 0;
    virtual bool Copy(const ISerialize& object, const char* name, const char* dataType) = 0;
    /** A name also matches an item named after a class registered for the interface whose
        identifier is the name. */
    virtual bool HasObject(const char* name, const char* dataType) const = 0;
    /** An item holds an object whose class is registered for the interface. */
    virtual bool HasCompatibleObject(const char* interfaceId, const char* dataType) const = 0;
    /** Reads the first matching item into the target. A target is called only with data that
        parsed, so unreadable clipboard contents leave it as it was. */
    virtual bool Paste(IDeSerialize& target, const char* name, const char* dataType) const = 0;
    /** A new, still unfilled object of the class stored in the first item fit for the interface,
        seen as that interface; the caller owns it. Null when there is none. */
    virtual void* CreateObjectFromClipboard(const char* interfaceId, const char* dataType) const = 0;
};

} // namespace Velmor::Serialization
