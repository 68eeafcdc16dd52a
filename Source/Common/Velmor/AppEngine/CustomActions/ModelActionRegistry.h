#pragma once

namespace Velmor::AppEngine
{

class ICustomActionFactory;

/** The built-in model action types ("ScanDirectory" and the others) by name: the library that
    implements them fills this at start-up, and every model factory registers one new factory of
    each as a model action factory, so AppEngine does not depend on that library. */
using ModelActionFactoryMaker = ICustomActionFactory* (*)();

/** Adds or replaces the type; thread-safe. */
void RegisterModelActionType(const char* name, ModelActionFactoryMaker maker);

class CSkinModelFactory;
/** Registers one new factory of every known type with the model factory. */
void RegisterModelActionTypesWith(CSkinModelFactory& factory);

} // namespace Velmor::AppEngine
