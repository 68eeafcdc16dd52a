#pragma once

#include "Velmor/Views/SkinUI/CGUISkinData.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/Views/SkinUI/CSkinUIElementsHandler.h"
#include "Velmor/Views/SkinUI/CSkinWidgetMouseTarget.h"
#include "Velmor/Views/SkinUI/ISkinWidget.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <list>
#include <memory>
#include <string>

namespace Velmor::AppEngine
{

class CModelState;

namespace Detail
{
/** Holds the sub-skin's background so that it is built before the light widget that draws it. */
struct SSubSkinBackground
{
    CSkinBackgroundGraphics mBackground;
};
} // namespace Detail

/** A skin loaded inside a light widget of another skin, from a file or from skin text, with a
    model of its own that refers to the enclosing model's objects by id. A change of source
    reloads it on the [main thread] through a posted request, carrying its persistent values over.
    Sub-skins nest at most kMaxNesting deep and never load a source that an enclosing sub-skin is
    loading. [main thread] */
class CGUISubSkinLightWidget final : private Detail::SSubSkinBackground,
                                     public GUI::LightWidgets::CGraphicsLightWidget,
                                     public Core::IDisconnect
{
public:
    static constexpr int kFile = 0;
    static constexpr int kInline = 1;
    /** How many sub-skins may be loading inside one another. */
    static constexpr int kMaxNesting = 8;

    /** parserState: the enclosing parser's state the sub-skin's parser starts from (see
        CSkinParser::CreatePublicState); read at once. */
    CGUISubSkinLightWidget(ISkinUI& enclosing, const CSkinUIElementsHandler::CHandlerState& context,
                           const Serialization::ISerializable& parserState);
    ~CGUISubSkinLightWidget() override;
    CGUISubSkinLightWidget(const CGUISubSkinLightWidget&) = delete;
    CGUISubSkinLightWidget& operator=(const CGUISubSkinLightWidget&) = delete;

    /** The folder the sub-skin's relative paths start from; normalized. */
    void SetRootPath(const char* path);
    /** The element's source: file (which is also the fallback) or inline text. */
    void SetDeclaredSource(const char* text, int kind);
    /** The first load, once the enclosing model is built: true with loading disabled. */
    bool Load();
    /** Reloads on the [main thread] when the source changed; with an unchanged source and a state
        only restores the state. An empty source unloads. */
    void SetSource(const char* text, int kind, const CModelState* state);
    void SetLoadEnabled(bool enabled);
    /** The setters of the published ".src" and ".innerVLML": SetSource with that kind, no state. */
    void SetFileSource(const char* text) { SetSource(text, kFile, nullptr); }
    void SetInlineSource(const char* text) { SetSource(text, kInline, nullptr); }
    bool IsLoadEnabled() const { return mLoadEnabled; }
    /** The sub-skin's model pass into the log given; the ids it requires stay in its model. */
    bool PreParse(const char* text, int kind, Core::IMessageLog* log);
    /** Loads the current source now, with the state given or else the persistent values of the
        sub-skin now shown. */
    bool Reload(const CModelState* state);
    void Unload();
    void Disconnect() override;

    int GetSourceKind() const { return mKind; }
    /** The source of the current kind. */
    const char* GetSource() const;
    const char* GetFileSource() const { return mFileSource.GetString(); }
    const char* GetInlineSource() const { return mInlineSource.GetString(); }
    const char* GetDeclaredSource() const { return mDeclaredSource.GetString(); }
    /** The current source loaded (or is empty). */
    bool IsSourceLoaded() const { return mLoaded; }
    Core::IEventProvider& GetSourceChangedEvent() { return mSourceChanged; }
    Core::IEventProvider& GetInlineChangedEvent() { return mInlineChanged; }
    CGUISkinData& GetSkinData() { return mSkinData; }
    ISkinUI& GetEnclosingSkinUI() { return mEnclosing; }
    /** What the last failed attempt logged, one entry a line, with the reports of the sub-skins
        inside that failed; empty after a clean load. */
    const std::string& GetLastReport() const { return mLastReport; }
    /** Whether failed loads also show the report to the user (off for tests and headless hosts). */
    void SetShowLoadingReport(bool show) { mShowLoadingReport = show; }

    /** The skin information its root element gives ("" when none). */
    const char* GetName() const { return mName.GetString(); }
    const char* GetAuthor() const { return mAuthor.GetString(); }
    const char* GetComment() const { return mComment.GetString(); }
    const char* GetLanguageVersion() const { return mLanguageVersion.GetString(); }
    const char* GetEngineVersion() const { return mEngineVersion.GetString(); }
    /** What a right click on the sub-skin where no widget takes it runs (its own action; null:
        the click is the enclosing skin's). */
    Core::ICommand* GetEffectiveRightClickAction() const { return mMouseTarget.GetEffectiveAction(); }

    /** What the sub-skin's loader configures: the sub-skin as a skin host. */
    ISkinWidget& GetSkinHost() { return mHost; }
    bool IsLoaded() const { return mSkinData.IsLoaded(); }
    Core::IEventProvider& GetLoadedChangedEvent() { return mSkinData.GetLoadedChangedEvent(); }

private:
    /** A reload posted to the [main thread]: the state to restore (none: carry the values over).
        Its command does nothing once disarmed. */
    struct SReloadRequest;
    class CReloadCommand;

    SReloadRequest* MakeRequest(const CModelState* state);
    /** Posts the request; false when the invoker refused it (the request is then forgotten). */
    bool Post(SReloadRequest* request);
    void RunRequest(SReloadRequest* request);
    void ForgetRequest(SReloadRequest* request);
    bool Parse(const char* text, int kind, CModelState* state, bool& exists);
    void Report(const char* name, bool show);
    void OnEnclosingEnabledChanged();
    bool CanLoadAtOnce() const;
    std::string ResolvedFile(const char* path) const;

    /** The skin host the loader sees: the widget itself, its data and its background. */
    class CHost final : public ISkinWidget
    {
    public:
        explicit CHost(CGUISubSkinLightWidget& owner) : mOwner(owner) {}
        GUI::CWidget* GetWidget() override { return nullptr; }
        GUI::CLightWidget* GetLightWidget() override { return &mOwner; }
        ISkinUI& GetSkinUI() override { return mOwner.mSkinData; }
        void SetName(const char* name) override { mOwner.mName = name != nullptr ? name : ""; }
        void SetAuthor(const char* author) override { mOwner.mAuthor = author != nullptr ? author : ""; }
        void SetComment(const char* comment) override { mOwner.mComment = comment != nullptr ? comment : ""; }
        void SetLanguageVersion(const char* version) override
        {
            mOwner.mLanguageVersion = version != nullptr ? version : "";
        }
        void SetEngineVersion(const char* version) override { mOwner.mEngineVersion = version != nullptr ? version : ""; }
        void SetShowInfo(bool show) override { mOwner.mShowInfo = show; }
        void SetShowWarnings(bool show) override { mOwner.mShowWarnings = show; }
        void SetRefreshPriority(int) override {}
        bool IsLoaded() const override { return mOwner.IsLoaded(); }
        Core::IEventProvider& GetLoadedChangedEvent() override { return mOwner.GetLoadedChangedEvent(); }
        void SetBackground(Graphics::I2DGraphics* drawer) override { mOwner.mBackground.SetInner(drawer); }
        void SetOpacity(double) override {}
        double GetOpacity() const override { return 1.0; }
        void SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned) override
        {
            mOwner.mMouseTarget.SetAction(action, owned);
        }
        void ConnectRightClickAction(const DataModel::Objects::IConstAction* action) override
        {
            mOwner.mMouseTarget.SetAction(action, false);
        }
        const DataModel::Objects::IConstAction* GetRightClickAction() const override
        {
            return mOwner.mMouseTarget.GetAction();
        }

    private:
        CGUISubSkinLightWidget& mOwner;
    };

    CHost mHost{*this};
    CSkinWidgetMouseTarget mMouseTarget;
    Core::CCharString mName;
    Core::CCharString mAuthor;
    Core::CCharString mComment;
    Core::CCharString mLanguageVersion;
    Core::CCharString mEngineVersion;
    ISkinUI& mEnclosing;
    CSkinUIElementsHandler::CHandlerState mContext;
    Serialization::CMemDataObject mParserState;
    CoreUtilities::CMemMessageLog mLog;
    CGUISkinData mSkinData;
    Core::CCharString mDeclaredSource;
    Core::CCharString mFileSource;
    Core::CCharString mInlineSource;
    Core::CCharString mRootPath;
    int mKind = kFile;
    bool mLoadEnabled = true;
    bool mLoaded = false;
    bool mAlive = true;
    bool mShowWarnings = true;
    bool mShowInfo = false;
    bool mShowLoadingReport = true;
    std::string mLastReport;
    /** What sub-skins inside failed with during the attempt now running. */
    std::string mNestedReport;
    Core::CEventProvider mSourceChanged;
    Core::CEventProvider mInlineChanged;
    Core::TCommand<CGUISubSkinLightWidget> mEnclosingEnabled{this,
                                                             &CGUISubSkinLightWidget::OnEnclosingEnabledChanged};
    std::list<std::unique_ptr<SReloadRequest>> mPending;
    std::unique_ptr<SReloadRequest> mDeferred;
};

} // namespace Velmor::AppEngine
