#pragma once

#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{

class CSkinParser;
class ICustomWidgetFactory;
class ISkinUI;

/** The skin language's elements and the build state they share while one skin is built. The
    language is a table of element rows (Detail/SkinElements.h) beside the model language's, whose
    entries work on the build state; the handler registers the rows of each pass and is their
    public face. [main thread] */
class CSkinUIElementsHandler
{
public:
    using CHandlerState = Detail::CHandlerState;

    /** parentSkinUI: the enclosing skin's data for a collection item, else null. */
    CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser& parser, ISkinUI& skinUI, ISkinUI* parentSkinUI);
    ~CSkinUIElementsHandler();
    CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
    CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;

    /** Empties every stack between loads; the root context stays. */
    void Reset();
    /** The build pass: the model language's elements, then the skin's. */
    void RegisterElements();
    /** The pre-parse pass: the model language's collectors, then the skin's. */
    void RegisterPreParseElements();

    /** One more element, built by the factory's widgets (owned when asked), from the next pass on. */
    void AddCustomWidgetParser(const char* elementName, const ICustomWidgetFactory* factory, bool owned);

    bool BeginRoot(const Containers::IConstNamedAttributes& attributes, bool modelOnly);
    bool EndRoot();

    void ApplyHandlerState(const CHandlerState& state) { mState.ApplyHandlerState(state); }
    void GetHandlerState(CHandlerState& state) const { mState.GetHandlerState(state); }
    /** The build context where the current element stands. */
    CHandlerState Snapshot() const { return mState.Snapshot(); }
    static CHandlerState RootDefaults() { return Detail::CSkinBuildState::RootDefaults(); }
    void SetShowRootCell(bool show) { mState.mShowRootCell = show; }
    /** A top-level skin starts from the system's default font; a sub-skin keeps its host's. */
    void SetRootFontReset(bool reset) { mState.mRootFontReset = reset; }

    CSkinModelFactory& GetModelFactory() { return mState.mModelFactory; }
    Detail::SStackDepths GetStackDepths() const { return mState.GetDepths(); }
    Detail::CSkinBuildState& GetBuildState() { return mState; }

private:
    Detail::CSkinBuildState mState;
};

} // namespace Velmor::AppEngine
