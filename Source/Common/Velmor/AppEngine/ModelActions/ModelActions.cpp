/*
 * Ties four model action type names to functions that each make a new factory for that type. The
 * registration runs during static initialisation, through a constant whose initialiser calls
 * RegisterModelActions, so a program's own start-up code need not call it.
 */
#include "Velmor/AppEngine/ModelActions/ModelActions.h"

#include "Velmor/AppEngine/CustomActions/ModelActionRegistry.h"
#include "Velmor/AppEngine/ModelActions/CPCAnalyzeAction.h"
#include "Velmor/AppEngine/ModelActions/CPCSynthesizeAction.h"
#include "Velmor/AppEngine/ModelActions/CScanDirectoryAction.h"

namespace Velmor::AppEngine::ModelActions
{

namespace
{

ICustomActionFactory* MakeScanDirectoryFactory()
{
    return new CScanDirectoryActionFactory();
}

ICustomActionFactory* MakePCAnalyzeFactory()
{
    return new CPCAnalyzeActionFactory();
}

ICustomActionFactory* MakePCSynthesizeFactory()
{
    return new CPCSynthesizeActionFactory();
}

ICustomActionFactory* MakePCProjectFactory()
{
    return new CPCProjectActionFactory();
}

// The framework's libraries are linked whole, so this runs in every program that links them.
const bool gModelActionsRegistered = (RegisterModelActions(), true);

} // namespace

void RegisterModelActions()
{
    // This passes the address of a maker function rather than a factory; each call of that
    // function allocates a separate factory with new and returns it by raw pointer.
    RegisterModelActionType("ScanDirectory", &MakeScanDirectoryFactory);
    RegisterModelActionType("PCAnalyze", &MakePCAnalyzeFactory);
    RegisterModelActionType("PCSynthesize", &MakePCSynthesizeFactory);
    RegisterModelActionType("PCProject", &MakePCProjectFactory);
}

} // namespace Velmor::AppEngine::ModelActions
