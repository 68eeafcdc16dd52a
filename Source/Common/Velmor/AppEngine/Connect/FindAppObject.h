/*
 * Looks up a registered object and converts it to a requested interface in one call, with optional
 * error logging. FindAppObject asks the dictionary for the id, then queries the object for T by
 * its type id; each failing step returns null with its own message. TAppObjectKindWord supplies
 * the kind named in the second message, chosen at compile time.
 */
#pragma once

#include "Velmor/AppEngine/Connect/IConstAppObjectsDictionary.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Groups/IConstCollection.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Runtime/TTypeInfo.h"

#include <string>
#include <type_traits>

namespace Velmor::AppEngine
{

/** The word naming the kind of T in the wrong-type message. */
template <class T>
struct TAppObjectKindWord;

// The primary template has no definition, so FindAppObject for an interface without an entry here
// does not compile. IDynamicObject needs no entry, because its branch discards the code that reads
// Word.
#define VELMOR_APP_OBJECT_KIND_WORD(Type, Text)                                                                        \
    template <>                                                                                                        \
    struct TAppObjectKindWord<Type>                                                                                    \
    {                                                                                                                  \
        static constexpr const char* Word = Text;                                                                      \
    };
// The word follows the exact T requested: a failed query for ICaptureCurve says "curve", one for
// IConstCaptureCurve says "read only curve".
VELMOR_APP_OBJECT_KIND_WORD(DataModel::Objects::IConstParamInfo, "parameter info")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::ICaptureParam, "parameter")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::ICaptureCurve, "curve")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::ICaptureSurface, "surface")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::ICaptureString, "string")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::ICaptureCustomProperty, "custom property")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::IConstCaptureParam, "read only parameter")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::IConstCaptureCurve, "read only curve")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::IConstCaptureSurface, "read only surface")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::IConstCaptureString, "read only string")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::IConstCaptureCustomProperty, "read only custom property")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::IConstCollection, "read only collection")
VELMOR_APP_OBJECT_KIND_WORD(DataModel::Objects::IConstAction, "action")
VELMOR_APP_OBJECT_KIND_WORD(Core::IEventProvider, "event")
#undef VELMOR_APP_OBJECT_KIND_WORD

/** The object registered under id as interface T, or null. With reportErrors, a missing id
    logs "<id>: Unknown identifier (object does not exist)." and an object without T logs
    "<id>: Unknown <kind> identifier (wrong object type)." to the dictionary's log (errors). */
template <class T>
T* FindAppObject(const IConstAppObjectsDictionary& objects, const char* id, bool reportErrors)
{
    Runtime::IDynamicObject* object = objects.GetObject(id);
    // Shared by both failures; the log is fetched only when one happens, and without a log the
    // caller still gets null.
    auto report = [&](const char* what) {
        Core::IMessageLog* log = objects.GetMessageLog();
        if (!reportErrors || log == nullptr)
            return;
        // A null id is printed as empty text, since std::string must not be built from a null
        // pointer.
        const std::string text = std::string(id != nullptr ? id : "") + what;
        log->Log(0, text.c_str(), 0);
    };
    if (object == nullptr)
    {
        report(": Unknown identifier (object does not exist).");
        return nullptr;
    }
    // Every registered object already has this type, so no query is made and the wrong-type
    // message cannot occur.
    if constexpr (std::is_same_v<T, Runtime::IDynamicObject>)
    {
        return object;
    }
    else
    {
        // The cast must name the same T whose id is queried, as the returned pointer is valid only
        // as that interface.
        auto* found = static_cast<T*>(object->QueryInterface(Runtime::TTypeInfo<T>::Id()));
        // The temporary string lives until the end of the full expression, so its c_str() stays
        // valid throughout the report call.
        if (found == nullptr)
            report(
                (std::string(": Unknown ") + TAppObjectKindWord<T>::Word + " identifier (wrong object type).").c_str());
        return found;
    }
}

/** The writable parameter registered under id, or null; reports as FindAppObject does. */
inline DataModel::ICaptureParam* FindParamObjectById(const IConstAppObjectsDictionary& objects, const char* id,
                                                     bool reportErrors)
{
    // Asks for the writable interface, so an object offering only IConstCaptureParam gives null
    // and, with reportErrors, the message "Unknown parameter identifier".
    return FindAppObject<DataModel::ICaptureParam>(objects, id, reportErrors);
}

} // namespace Velmor::AppEngine
