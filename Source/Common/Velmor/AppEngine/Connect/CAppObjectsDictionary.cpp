/*
 * Wraps the framework dictionary so that a refused duplicate identifier is also reported; storage
 * and ownership stay with the wrapped dictionary.
 */
#include "Velmor/AppEngine/Connect/CAppObjectsDictionary.h"

#include "Velmor/Core/IMessageLog.h"

#include <string>

namespace Velmor::AppEngine
{

CAppObjectsDictionary::~CAppObjectsDictionary()
{
    Clear();
}

Core::IMessageLog* CAppObjectsDictionary::SetMessageLog(Core::IMessageLog* log)
{
    Core::IMessageLog* previous = mLog;
    mLog = log;
    return previous;
}

bool CAppObjectsDictionary::AddObject(const char* id, Runtime::IDynamicObject* object, int owned)
{
    // Looked up before the add, so a refusal with a null id logs nothing; when true, id is known
    // to be non-null for the text built below.
    const bool taken = id != nullptr && mObjects.GetObject(id) != nullptr;
    if (mObjects.AddObject(id, object, owned))
        return true;
    if (taken && mLog != nullptr)
    {
        const std::string text =
            std::string("'") + id + "' : this object identifier already exists, use another identifier.";
        mLog->Log(0, text.c_str(), 0);
    }
    return false;
}

} // namespace Velmor::AppEngine
