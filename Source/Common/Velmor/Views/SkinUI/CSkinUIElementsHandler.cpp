/*
 * Connects a parser to the build state of one skin. Construction empties that state and registers
 * the GUI actions and the build-pass elements, so a caller can go on to BeginRoot, the parse and
 * EndRoot; Reset then empties the stacks for another load. A pre-parse pass needs its own elements
 * registered first.
 */
#include "Velmor/Views/SkinUI/CSkinUIElementsHandler.h"

#include "Velmor/Views/CustomWidgets/CCustomWidgetParser.h"
#include "Velmor/Views/GUIActions/GUIActions.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/GUI/CGUIContext.h"

namespace Velmor::AppEngine
{

CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser& parser, ISkinUI& skinUI,
                                               ISkinUI* parentSkinUI)
    : mState(log, parser, skinUI, parentSkinUI)
{
    Reset();
    // The skin UI owns the model that owns the actions, so it outlives every box they show.
    GUIActions::RegisterGUIActions(mState.mModelFactory, [&skinUI]() -> GUI::IGUIBackend* {
        // The context is looked up at each request, so one set after construction is found;
        // without a context the actions get a null backend.
        const GUI::CGUIContext* context = skinUI.GetGUIContext();
        return context != nullptr ? &context->GetBackend() : nullptr;
    });
    RegisterElements();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler() = default;

void CSkinUIElementsHandler::Reset()
{
    mState.Reset();
}

void CSkinUIElementsHandler::RegisterElements()
{
    mState.mModelFactory.RegisterModelElements();
    // The rows are given the build state, so the parser must not use them after this handler is
    // gone.
    Detail::RegisterSkinParseElements(mState.mParser, mState);
}

void CSkinUIElementsHandler::RegisterPreParseElements()
{
    mState.mModelFactory.RegisterModelPreParseElements();
    Detail::RegisterSkinPreParseElements(mState.mParser, mState);
}

void CSkinUIElementsHandler::AddCustomWidgetParser(const char* elementName, const ICustomWidgetFactory* factory,
                                                   bool owned)
{
    mState.mCustomWidgetParsers.push_back(std::make_unique<CCustomWidgetParser>(elementName, factory, owned));
}

bool CSkinUIElementsHandler::BeginRoot(const Containers::IConstNamedAttributes& attributes, bool modelOnly)
{
    return mState.BeginRoot(attributes, modelOnly);
}

bool CSkinUIElementsHandler::EndRoot()
{
    return mState.EndRoot();
}

} // namespace Velmor::AppEngine
