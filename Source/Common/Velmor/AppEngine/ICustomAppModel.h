#pragma once

namespace Velmor::AppEngine
{

class IAppScriptEngineFactory;
class ICustomActionFactory;

/** What the owner of a model sets up before its file is read: action types, defines and the
    script engine factory. */
class ICustomAppModel
{
public:
    /** False, releasing an owned factory, for a null or empty name or one already taken. */
    virtual bool RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned) = 0;
    /** Replaces an existing define of that name. */
    virtual void SetDefine(const char* name, const char* value) = 0;
    virtual ~ICustomAppModel() = default;
    virtual void SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
};

} // namespace Velmor::AppEngine
