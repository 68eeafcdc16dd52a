/*
 * Shows one skin inside another as a light widget, loaded from a file or from inline text.
 * SetSource, Load and SetLoadEnabled decide when a load happens: at once, through the model's
 * thread invoker, or held back in mDeferred until loading is enabled. Each way ends in Reload,
 * which saves the model state, unloads, runs Parse, reports errors and may fall back to the
 * declared file. Parse starts from the parser state and handler context taken over at construction
 * and lends the sub-skin the enclosing model's objects it asks for. A per-thread chain of sources
 * stops a skin from loading itself.
 */
#include "Velmor/Views/SkinUI/CGUISubSkinLightWidget.h"

#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/CSkinUIFactory.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/GUI/SkinLoadingReport.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Velmor::AppEngine
{

namespace
{

// Root folder and current file, templates, variables and definitions.
constexpr int kAllParserState = 15;

/** The sources being loaded on this thread, outermost first: a skin that names itself, directly
    or through others, would otherwise load until the stack runs out. */
thread_local std::vector<std::string> tLoadingSources;
/** The sub-skins loading them, in the same order: a failed inner load tells the one around it. */
thread_local std::vector<CGUISubSkinLightWidget*> tLoadingWidgets;

/** Enters one source into the chain for its scope; refused (with an error in the log) when the
    chain already holds it or is as deep as allowed. */
class CLoadingScope
{
public:
    // The chain's size counts the loads already open, so kMaxNesting of them may be open at once
    // and the next one is refused.
    CLoadingScope(std::string key, CGUISubSkinLightWidget* widget, Core::IMessageLog* log, const char* name)
    {
        if (tLoadingSources.size() >= static_cast<std::size_t>(CGUISubSkinLightWidget::kMaxNesting))
        {
            Fail(log, std::string(name) + ": sub-skins nest deeper than " +
                          std::to_string(CGUISubSkinLightWidget::kMaxNesting) + "; not loaded");
            return;
        }
        // Keys are compared, not the paths as written: a file is entered by its absolute,
        // normalized path, so another relative spelling of it is still recognised.
        if (std::find(tLoadingSources.begin(), tLoadingSources.end(), key) != tLoadingSources.end())
        {
            Fail(log, std::string(name) + ": the sub-skin is already being loaded by an enclosing skin; not loaded");
            return;
        }
        // Both vectors grow and shrink together, so that the last widget is the one loading the
        // last source.
        tLoadingSources.push_back(std::move(key));
        tLoadingWidgets.push_back(widget);
        mEntered = true;
    }
    ~CLoadingScope()
    {
        // A refused scope added nothing; popping here regardless would remove the entry of the
        // enclosing load.
        if (mEntered)
        {
            tLoadingSources.pop_back();
            tLoadingWidgets.pop_back();
        }
    }
    CLoadingScope(const CLoadingScope&) = delete;
    CLoadingScope& operator=(const CLoadingScope&) = delete;
    bool Entered() const { return mEntered; }

private:
    static void Fail(Core::IMessageLog* log, const std::string& text)
    {
        // Type 0 is what Report labels as an error and counts to decide whether there is anything
        // to report.
        if (log != nullptr)
            log->Log(0, text.c_str(), 0);
    }
    bool mEntered = false;
};

// Null counts as an empty path. A relative path is joined to the skin's root folder later, in
// Parse.
std::string Normalized(const char* path)
{
    System::CFilePath file(path != nullptr ? path : "");
    file.Normalize();
    return file.GetPath();
}

/** The enclosing model's objects a sub-skin may never take: they describe the enclosing window. */
bool IsExcludedImport(const std::string& id)
{
    // Matches a whole name or its dotted children: "alive" and "alive.x" are excluded, while
    // "alive2" is not, because the character after the five matched ones is no dot.
    for (const char* excluded : {"window.loaded", "alive"})
    {
        const std::size_t length = std::strlen(excluded);
        if (id.compare(0, length, excluded) == 0 && (id.size() == length || id[length] == '.'))
            return true;
    }
    return false;
}

} // namespace

// One reload waiting to run. It belongs to mDeferred while loading is disabled and to mPending
// once it is posted or about to run.
struct CGUISubSkinLightWidget::SReloadRequest
{
    // Null when the caller gave no state; Reload then carries over the state of the skin loaded at
    // that time.
    std::unique_ptr<CModelState> state;
    /** The command while the widget holds it (a deferred request); null once posted. */
    std::unique_ptr<CReloadCommand> ownedCommand;
    /** The command wherever it is, until it ran or was disarmed. */
    CReloadCommand* command = nullptr;
};

/** Runs its request once; whoever holds it when the widget goes finds it disarmed. Destroyed
    unrun by an invoker, it lets the widget forget the request. */
class CGUISubSkinLightWidget::CReloadCommand final : public Core::ICommand
{
public:
    CReloadCommand(CGUISubSkinLightWidget& widget, SReloadRequest& request) : mWidget(&widget), mRequest(&request) {}
    ~CReloadCommand() override
    {
        // After Execute or Disarm the widget pointer is null, so a command that ran does not make
        // the widget forget its request a second time.
        if (CGUISubSkinLightWidget* widget = Disarm(); widget != nullptr)
            widget->ForgetRequest(mRequest);
    }
    CReloadCommand(const CReloadCommand&) = delete;
    CReloadCommand& operator=(const CReloadCommand&) = delete;
    void Execute() override
    {
        // Disarmed before it runs, because RunRequest ends by destroying the request and the
        // command's destructor must not reach into it afterwards.
        if (CGUISubSkinLightWidget* widget = Disarm(); widget != nullptr)
            widget->RunRequest(mRequest);
    }
    /** Answers the widget it was armed with. */
    CGUISubSkinLightWidget* Disarm()
    {
        CGUISubSkinLightWidget* widget = mWidget;
        mWidget = nullptr;
        // Clears the request's pointer back, so that the widget's destructor does not touch a
        // command its invoker may have deleted. The request must still exist at this point.
        if (widget != nullptr)
            mRequest->command = nullptr;
        return widget;
    }

private:
    CGUISubSkinLightWidget* mWidget;
    SReloadRequest* mRequest;
};

// The sub-skin's model runs on the enclosing model's timers and invoker and uses its property
// factory. The handler context is copied, so changing it here leaves the enclosing element's own
// untouched.
CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI& enclosing, const CSkinUIElementsHandler::CHandlerState& context,
                                               const Serialization::ISerializable& parserState)
    : GUI::LightWidgets::CGraphicsLightWidget(&mBackground, false),
      mEnclosing(enclosing),
      mContext(context),
      mSkinData(enclosing.GetSkinModel().GetTimerProvider(), enclosing.GetSkinModel().GetThreadInvoker(),
                enclosing.GetSkinModel().GetCustomPropertyInitFactory(), &mLog)
{
    // The sub-skin's own elements start with no escapement, whatever the element had.
    mContext.fontEscapement = 0.0;
    GetUserMouseTarget().SetTarget(&mMouseTarget);
    (void)parserState.SerializeTo(mParserState);
    // The empty graphics stands in until a skin is loaded; Unload puts a fresh one back.
    mBackground.SetInner(new Graphics::C2DEmptyGraphics());
    mSkinData.SetScaleFactor(enclosing.GetScaleFactor());
    mSkinData.SetGUIContext(enclosing.GetGUIContext());
    if (Core::IEventProvider* event = enclosing.GetSkinModel().GetEnabledChangedEventProvider(); event != nullptr)
        event->AddListener(mEnclosingEnabled);
}

// Posted commands may outlive the widget in their invoker, so each one still armed is disarmed
// first. That must happen while the requests exist, since Disarm writes into them.
CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
    for (const auto& request : mPending)
        if (request->command != nullptr)
            request->command->Disarm();
    mPending.clear();
    // Still armed, the command would be destroyed along with its request and would call back into
    // the widget to forget it.
    if (mDeferred != nullptr && mDeferred->ownedCommand != nullptr)
        mDeferred->ownedCommand->Disarm();
    mDeferred.reset();
    if (Core::IEventProvider* event = mEnclosing.GetSkinModel().GetEnabledChangedEventProvider(); event != nullptr)
        event->PurgeListener(&mEnclosingEnabled);
    Unload();
    mMouseTarget.SetAction(nullptr, false);
    GetUserMouseTarget().SetTarget(nullptr);
}

// An empty root path leaves the root folder from the saved parser state in force; a relative one
// is resolved against that folder in Parse.
void CGUISubSkinLightWidget::SetRootPath(const char* path)
{
    mRootPath = path != nullptr && *path != '\0' ? Normalized(path).c_str() : "";
}

// Records the source without loading it. A file is also kept as the declared source, which Reload
// tries when a file set later fails to load. Any kind other than kInline counts as a file.
void CGUISubSkinLightWidget::SetDeclaredSource(const char* text, int kind)
{
    mKind = kind == kInline ? kInline : kFile;
    if (mKind == kFile)
    {
        mDeclaredSource = text != nullptr ? text : "";
        mFileSource = mDeclaredSource;
    }
    else
        mInlineSource = text != nullptr ? text : "";
}

// The pointer belongs to a member string and holds only until that source changes; Reload
// therefore works on a copy.
const char* CGUISubSkinLightWidget::GetSource() const
{
    return mKind == kInline ? mInlineSource.GetString() : mFileSource.GetString();
}

// With a skin loaded or the model enabled, SetSource and SetLoadEnabled post the reload to the
// invoker instead of running it within the call.
bool CGUISubSkinLightWidget::CanLoadAtOnce() const
{
    return !mSkinData.IsLoaded() && !mSkinData.GetModel().IsEnabled();
}

// Also answers true when the load is only deferred or when a deferred request was run; the result
// of Reload itself is returned only when no request was waiting.
bool CGUISubSkinLightWidget::Load()
{
    if (mLoaded)
        return true;
    if (!mLoadEnabled)
    {
        // A request already waiting is kept, since it may carry a state that a new one without
        // state would lose.
        if (mDeferred == nullptr)
            mDeferred.reset(MakeRequest(nullptr));
        return true;
    }
    if (mDeferred == nullptr)
        return Reload(nullptr);
    // The deferred request runs now, through the pending list as a posted one would.
    SReloadRequest* request = mDeferred.get();
    // The command is moved out of the request because running it destroys the request, which would
    // otherwise delete the command in the middle of Execute.
    std::unique_ptr<CReloadCommand> command = std::move(request->ownedCommand);
    mPending.push_back(std::move(mDeferred));
    // The request is gone after this call, so the pointer to it must not be used again.
    command->Execute();
    return true;
}

// Copies the state, so the caller's need not outlive the call. The caller owns the request
// returned.
CGUISubSkinLightWidget::SReloadRequest* CGUISubSkinLightWidget::MakeRequest(const CModelState* state)
{
    auto request = std::make_unique<SReloadRequest>();
    if (state != nullptr)
        request->state = std::make_unique<CModelState>(*state);
    request->ownedCommand = std::make_unique<CReloadCommand>(*this, *request);
    request->command = request->ownedCommand.get();
    return request.release();
}

// Takes over the request in every case. On false it has been destroyed together with its state, so
// a caller that wants to reload directly must have kept a copy.
bool CGUISubSkinLightWidget::Post(SReloadRequest* request)
{
    System::IThreadInvoker* invoker = mSkinData.IsLoaded() ? mSkinData.GetThreadInvoker() : nullptr;
    if (invoker == nullptr)
        invoker = mSkinData.GetModel().GetThreadInvoker();
    CReloadCommand* command = request->ownedCommand.release();
    // Listed before it is posted, so that a command run or destroyed by the invoker straight away
    // finds its request to forget.
    mPending.emplace_back(request);
    if (invoker != nullptr && invoker->Post(command, true))
        return true;
    // A refused command stays ours: it is disarmed first so that it forgets nothing twice.
    command->Disarm();
    delete command;
    ForgetRequest(request);
    return false;
}

void CGUISubSkinLightWidget::RunRequest(SReloadRequest* request)
{
    // After Disconnect a request still queued is dropped without loading anything.
    if (mAlive)
        Reload(request->state.get());
    // Comes last, because the state handed to Reload belongs to the request destroyed here.
    ForgetRequest(request);
}

// Erasing the entry destroys the request. A request not on the list, such as a deferred one, is
// left alone.
void CGUISubSkinLightWidget::ForgetRequest(SReloadRequest* request)
{
    mPending.remove_if([request](const std::unique_ptr<SReloadRequest>& held) { return held.get() == request; });
}

// The same source without a state changes nothing, and the same source with a state, when loaded,
// only restores that state. Everything else reloads now, later through the invoker, or once
// loading is enabled. Listeners are notified at the end even if the reload is still waiting, but
// not after the two early returns.
void CGUISubSkinLightWidget::SetSource(const char* text, int kind, const CModelState* state)
{
    if (text == nullptr)
        text = "";
    kind = kind == kInline ? kInline : kFile;
    if (kind == mKind)
    {
        // Files are the same when their normalized paths are equal; inline text has to match byte
        // for byte.
        const bool same = kind == kFile ? Normalized(text) == Normalized(mFileSource.GetString())
                                        : std::strcmp(text, mInlineSource.GetString()) == 0;
        if (same && state == nullptr)
            return;
        if (same && mLoaded)
        {
            CModelState copy(*state);
            mSkinData.GetModel().RestoreState(copy);
            return;
        }
    }
    mKind = kind;
    if (kind == kFile)
        mFileSource = text;
    else
        mInlineSource = text;
    // The old skin may stay on show until the reload runs. With the flag cleared, Load does not
    // take it for the new source, and a repeated call does not restore a state into it.
    mLoaded = false;

    if (mLoadEnabled && CanLoadAtOnce())
        Reload(state);
    else
    {
        std::unique_ptr<SReloadRequest> request(MakeRequest(state));
        if (!mLoadEnabled)
        {
            // Only the newest request is kept while loading is disabled; the one it replaces is
            // disarmed before the assignment destroys it.
            if (mDeferred != nullptr && mDeferred->ownedCommand != nullptr)
                mDeferred->ownedCommand->Disarm();
            mDeferred = std::move(request);
        }
        else
        {
            // Kept apart: a refused post forgets the request and its state.
            std::unique_ptr<CModelState> kept =
                state != nullptr ? std::make_unique<CModelState>(*state) : nullptr;
            if (!Post(request.release()))
                Reload(kept.get());
        }
    }
    (mKind == kInline ? mInlineChanged : mSourceChanged).Notify();
}

// Disabling unloads nothing and only holds back later loads. Enabling runs the one request that
// was waiting, if there is one.
void CGUISubSkinLightWidget::SetLoadEnabled(bool enabled)
{
    if (enabled == mLoadEnabled)
        return;
    mLoadEnabled = enabled;
    if (!enabled || mDeferred == nullptr)
        return;
    std::unique_ptr<SReloadRequest> request = std::move(mDeferred);
    if (CanLoadAtOnce())
    {
        std::unique_ptr<CReloadCommand> command = std::move(request->ownedCommand);
        mPending.push_back(std::move(request));
        command->Execute();
        return;
    }
    // A refused post reloads at once, as a change of source does: the source already reads new.
    std::unique_ptr<CModelState> kept =
        request->state != nullptr ? std::make_unique<CModelState>(*request->state) : nullptr;
    if (!Post(request.release()))
        Reload(kept.get());
}

// The sub-skin's model is switched on and off with the enclosing one.
void CGUISubSkinLightWidget::OnEnclosingEnabledChanged()
{
    mSkinData.GetModel().SetEnabled(mEnclosing.GetSkinModel().IsEnabled());
}

std::string CGUISubSkinLightWidget::ResolvedFile(const char* path) const
{
    return Normalized(path);
}

// Adds the log to mLastReport, but only if it holds at least one error; warnings alone are not
// reported. An error "x" followed by an entry of type 2 "y" becomes "Error: x" and "y" on separate
// lines.
void CGUISubSkinLightWidget::Report(const char* name, bool show)
{
    if (show && mLog.GetMessageCount(0) != 0)
    {
        for (const auto& entry : mLog.GetEntries())
            mLastReport += std::string(entry.type == 0 ? "Error: " : entry.type == 1 ? "Warning: " : "") +
                           entry.text.GetString() + "\n";
        mLastReport += mNestedReport;
        if (mShowLoadingReport && mSkinData.GetGUIContext() != nullptr)
            GUI::ShowSkinLoadingReport(*mSkinData.GetGUIContext(), mLog, mShowWarnings, mShowInfo, name);
    }
    // Cleared even when nothing was shown, so that messages from a first attempt do not count
    // against the fallback.
    mLog.Clear();
    mNestedReport.clear();
}

// Replaces what is loaded with the current source. A given state wins; without one, the values of
// the skin being replaced are captured before Unload and restored into the new one. An empty
// source counts as success and leaves nothing loaded.
bool CGUISubSkinLightWidget::Reload(const CModelState* state)
{
    mLastReport.clear();
    CModelState carried(mSkinData.GetModel().GetCustomPropertyInitFactory());
    if (state == nullptr && mSkinData.IsLoaded())
        mSkinData.GetModel().CaptureState(carried, nullptr, false);
    // Parse takes a state it may write to, so the caller's is copied.
    std::unique_ptr<CModelState> given = state != nullptr ? std::make_unique<CModelState>(*state) : nullptr;
    CModelState* restore = given != nullptr ? given.get() : &carried;

    Unload();
    bool result = true;
    const std::string source = GetSource();
    if (!source.empty())
    {
        const bool inlineText = mKind == kInline;
        const std::string text = inlineText ? source : ResolvedFile(source.c_str());
        const char* name = inlineText ? "innerVLML" : text.c_str();
        bool exists = true;
        result = Parse(text.c_str(), mKind, restore, exists);
        // A missing file is not reported yet, as the declared file may still load in its place.
        Report(name, exists && (!result || mLog.GetMessageCount(0) != 0));
        // Only a file falls back. The requested path stays in mFileSource, so GetSource still
        // answers it and the next reload tries it first.
        if (!result && !inlineText && mDeclaredSource.GetLength() != 0)
        {
            const std::string fallback = ResolvedFile(mDeclaredSource.GetString());
            bool fallbackExists = true;
            result = Parse(fallback.c_str(), kFile, restore, fallbackExists);
            // At most one of the two attempts is reported. If the requested file was missing, the
            // first report was skipped and this one may show; if it existed but failed, its own
            // report was due and this one stays silent.
            Report(fallback.c_str(), !exists && (!result || mLog.GetMessageCount(0) != 0));
        }
        // A failed Parse may already have added objects or built part of the skin; this removes
        // them.
        if (!result)
            Unload();
    }
    mLoaded = result;
    // Inside another sub-skin's load, that one's report says why it failed too.
    if (!result && !tLoadingWidgets.empty() && tLoadingWidgets.back() != nullptr && tLoadingWidgets.back() != this)
        tLoadingWidgets.back()->mNestedReport += mLastReport;
    return result;
}

// Runs two passes over the source with one parser: the first finds which objects the skin needs,
// the second builds it after those have been imported. On failure, exists is false only if the
// file is not there, which lets Reload tell a missing file from a broken one.
bool CGUISubSkinLightWidget::Parse(const char* text, int kind, CModelState* state, bool& exists)
{
    exists = true;
    CSkinParser parser(&mLog);
    {
        const std::unique_ptr<CSkinParser::CPublicState> publicState(parser.CreatePublicState(kAllParserState));
        (void)publicState->DeSerializeFrom(mParserState);
    }
    if (mRootPath.GetLength() != 0)
    {
        // Has to follow the restored parser state, whose root folder is the base for a relative
        // root path.
        System::CFilePath root(mRootPath.GetString());
        root.MakeAbsolute(parser.GetRootFilePath());
        parser.SetRootFilePath(root.GetPath());
    }
    // The prefixes keep inline text that happens to read like a path from matching a file of that
    // name.
    std::string key = kind == kInline ? "text:" + std::string(text) : "file:" + std::string(text);
    if (kind == kFile)
    {
        System::CFilePath absolute(text);
        absolute.MakeAbsolute(parser.GetRootFilePath());
        absolute.Normalize();
        key = std::string("file:") + absolute.GetPath();
    }
    // Held until Parse returns, so that sub-skins loaded in either pass find this source in the
    // chain.
    CLoadingScope scope(std::move(key), this, &mLog, kind == kInline ? "innerVLML" : text);
    if (!scope.Entered())
        return false;

    CSkinUIFactory loader(&mLog, parser, mHost, nullptr);
    loader.GetElementsHandler().ApplyHandlerState(mContext);
    CSkinModelFactory& models = loader.GetElementsHandler().GetModelFactory();
    // The sub-skin's model comes up enabled only if the enclosing one is enabled now; later
    // changes arrive through OnEnclosingEnabledChanged.
    models.SetEnableAfterBuild(mEnclosing.GetSkinModel().IsEnabled());
    mSkinData.SetParentWidgetOpenList(mContext.openList != nullptr ? mContext.openList
                                                                   : &mEnclosing.GetWidgetOpenList());

    const bool preParsed = kind == kInline ? loader.PreParseString(text) : loader.PreParseFile(text);
    if (!preParsed)
    {
        if (kind == kFile)
        {
            // Checked only after a failure, with the path resolved against the same root folder as
            // the chain's key.
            System::CFilePath absolute(text);
            absolute.MakeAbsolute(parser.GetRootFilePath());
            exists = System::CFilePath::Exists(absolute.GetPath());
        }
        return false;
    }

    // The enclosing model's objects the sub-skin refers to, by the enclosing model's name.
    ISkinModel& enclosingModel = mEnclosing.GetSkinModel();
    ISkinModel& model = mSkinData.GetModel();
    // An object "gain" of an enclosing model named "main" is looked for as "main.gain"; if the
    // model has no name, plain "gain" is used.
    const std::string prefix = *enclosingModel.GetName() != '\0' ? std::string(enclosingModel.GetName()) + "." : "";
    const ISkinModelExposure& required = model.GetRequiredObjectIds();
    // Gathered completely before the first one is added, so the names iterator is gone by the time
    // the sub-skin's dictionary changes.
    std::vector<std::pair<std::string, Runtime::IDynamicObject*>> imports;
    {
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
            enclosingModel.GetObjects().CreateNamesIterator());
        for (names->First(); !names->IsDone(); names->Next())
        {
            // The exclusion test takes the name without the prefix, the other two the prefixed id.
            // An id the sub-skin's model already holds keeps its own object.
            const std::string id = prefix + names->GetValue();
            if (!IsExcludedImport(names->GetValue()) && required.IsObjectIdIncluded(id.c_str()) &&
                model.GetObjects().GetObject(id.c_str()) == nullptr)
                imports.emplace_back(id, enclosingModel.GetObjects().GetObject(names->GetValue()));
        }
    }
    // One object that cannot be imported fails the whole load; Reload then unloads those already
    // added.
    for (const auto& [id, object] : imports)
        if (object == nullptr || !model.GetObjects().AddObject(id.c_str(), object, 0))
            return false;

    {
        // The first pass has moved the parser on, so its state is set back; the second pass must
        // begin with the same variables, templates and current file as the first.
        const std::unique_ptr<CSkinParser::CPublicState> publicState(parser.CreatePublicState(kAllParserState));
        (void)publicState->DeSerializeFrom(mParserState);
    }
    if (mRootPath.GetLength() != 0)
    {
        // Restoring the state also put back the old root folder, so the root path is applied
        // again.
        System::CFilePath root(mRootPath.GetString());
        root.MakeAbsolute(parser.GetRootFilePath());
        parser.SetRootFilePath(root.GetPath());
    }
    const bool built = kind == kInline ? loader.LoadFromString(text, state) : loader.LoadFromFile(text, state);
    parser.ResetElementHandlers();
    loader.Reset();
    if (built && !mSkinData.IsLoaded())
        mSkinData.SetLoaded(true);
    if (built)
    {
        // A gesture inside the sub-skin is one of the enclosing skin; registered once per load.
        mEnclosing.RemoveCapture(&mSkinData);
        mEnclosing.AddCapture(&mSkinData);
    }
    return built;
}

// Runs the model pass alone and makes the text the declared source, after releasing any loaded
// skin. Messages go to the caller's log, so Report is not involved. An empty text succeeds.
bool CGUISubSkinLightWidget::PreParse(const char* text, int kind, Core::IMessageLog* log)
{
    Unload();
    SetDeclaredSource(text, kind);
    if (text == nullptr || *text == '\0')
        return true;
    CSkinParser parser(log);
    {
        const std::unique_ptr<CSkinParser::CPublicState> publicState(parser.CreatePublicState(kAllParserState));
        (void)publicState->DeSerializeFrom(mParserState);
    }
    if (mRootPath.GetLength() != 0)
    {
        System::CFilePath root(mRootPath.GetString());
        root.MakeAbsolute(parser.GetRootFilePath());
        parser.SetRootFilePath(root.GetPath());
    }
    std::string key = "text:" + std::string(text);
    const std::string file = Normalized(text);
    // The key has to be built as in Parse, so that a source entered by one is recognised by the
    // other.
    if (kind != kInline)
    {
        System::CFilePath absolute(file.c_str());
        absolute.MakeAbsolute(parser.GetRootFilePath());
        absolute.Normalize();
        key = std::string("file:") + absolute.GetPath();
    }
    // No widget is entered, so a sub-skin that fails inside this pass passes its report to nobody.
    CLoadingScope scope(std::move(key), nullptr, log, kind == kInline ? "innerVLML" : text);
    if (!scope.Entered())
        return false;
    CSkinUIFactory loader(log, parser, mHost, nullptr);
    loader.GetElementsHandler().ApplyHandlerState(mContext);
    const bool ok = kind == kInline ? loader.PreParseString(text) : loader.PreParseFile(file.c_str());
    parser.ResetElementHandlers();
    return ok;
}

// Releases the skin but keeps the sources and waiting requests, so it can be loaded again. Also
// runs before a first load, when there is nothing to release.
void CGUISubSkinLightWidget::Unload()
{
    // The enclosing skin is told to let go of the skin data before its content is released.
    mEnclosing.RemoveCapture(&mSkinData);
    mSkinData.Unload();
    if (GetParent() != nullptr)
        SetParent(nullptr, false, nullptr);
    mBackground.SetInner(new Graphics::C2DEmptyGraphics());
    mLoaded = false;
}

// Releases the skin and clears mAlive, so that reloads still queued in the invoker do nothing when
// their turn comes.
void CGUISubSkinLightWidget::Disconnect()
{
    mAlive = false;
    mEnclosing.RemoveCapture(&mSkinData);
    mSkinData.Unload();
    if (GetParent() != nullptr)
        SetParent(nullptr, false, nullptr);
}

} // namespace Velmor::AppEngine
