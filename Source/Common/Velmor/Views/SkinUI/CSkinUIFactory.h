#pragma once

#include "Velmor/Views/SkinUI/CSkinUIElementsHandler.h"

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{

class CModelState;
class CSkinParser;
class ISkinWidget;

/** Turns one skin document (root element "SKIN"), from a file or from text, into a skin model
    and its interface on the skin widget, in two passes over the parser: the pre-parse pass
    collects the ids of the model objects the skin refers to, the build pass builds the model and
    the elements. Element handlers answer false to fail the load but the parser reads on to the
    end of the document; a failed load logs "Fatal error: skin loading failed" and leaves nothing
    of itself registered. [main thread] */
class CSkinUIFactory
{
public:
    CSkinUIFactory(Core::IMessageLog* log, CSkinParser& parser, ISkinWidget& skinWidget,
                   ISkinUI* parentSkinUI = nullptr);
    ~CSkinUIFactory();
    CSkinUIFactory(const CSkinUIFactory&) = delete;
    CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;

    /** Both passes (the pre-parse pass only when not pre-parsed); state, when given, is restored
        into the model once it is built and linked. */
    bool LoadFromFile(const char* path, CModelState* state);
    bool LoadFromString(const char* text, CModelState* state);
    /** The pre-parse pass alone; its answer is kept as the pre-parsed mark. */
    bool PreParseFile(const char* path);
    bool PreParseString(const char* text);
    /** Returns the handler to its empty state; the host calls it after every load. */
    void Reset();

    /** The element of a product's own widgets; known from the next pass on. */
    bool AddCustomWidgetFactory(const char* elementName, const ICustomWidgetFactory* factory, bool owned);

    CSkinUIElementsHandler& GetElementsHandler() { return mHandler; }

private:
    bool Load(const char* source, bool fromFile, CModelState* state);
    bool PreParse(const char* source, bool fromFile);
    bool Parse(const char* source, bool fromFile);
    void RegisterRoot(bool preParse);

    bool PreBeginSkin(const Containers::IConstNamedAttributes& attributes);
    bool BeginSkin(const Containers::IConstNamedAttributes& attributes);
    bool EndSkin();
    bool PlaceSkinWidgets(const Containers::IConstNamedAttributes& attributes, bool mouseSensitiveByDefault);
    bool ReadRightClickAction(const Containers::IConstNamedAttributes& attributes);
    /** "window.opacity" and "window.loaded", each only when the skin requires it. */
    bool PublishWindowObjects(const Containers::IConstNamedAttributes& attributes, double opacity);
    void Log(int kind, const char* text) const;

    Core::IMessageLog* mLog;
    CSkinParser& mParser;
    bool mPreParsed = false;
    ISkinWidget& mSkinWidget;
    /** Set by BeginSkin when the native widget got a level of its own under the skin's. */
    bool mNativeRootLevel = false;
    /** Set by BeginSkin when it pushed a frame for the host's native widget. */
    bool mExtraWidgetFrame = false;
    CSkinUIElementsHandler mHandler;
};

} // namespace Velmor::AppEngine
