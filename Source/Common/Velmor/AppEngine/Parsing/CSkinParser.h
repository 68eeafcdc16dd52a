#pragma once

#include "Velmor/AppEngine/Parsing/CDefineParser.h"
#include "Velmor/AppEngine/Parsing/CTemplateParser.h"
#include "Velmor/AppEngine/Scripts/IBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/Parsing/IMarkupReaderTarget.h"
#include "Velmor/AppEngine/Parsing/IParserElementHandler.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Text/ClassicLocale.h"
#include "Velmor/Core/Commands/TIArgReturnCommand.h"
#include "Velmor/Core/Commands/TIReturnCommand.h"
#include "Velmor/Serialization/ISerializable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{
class IBuildTimeScriptEngine;
class IParsedTemplate;
class IParsedTemplateInstance;

/** The markup front end of model and skin files: reads XML element by element, applies the
    preprocessor (includes, definitions, templates, variables, repeats) and hands every resulting
    element to the handler registered for its name. Every problem goes to the message log given at
    construction (detail 0); a parse answers whether every element and the reader succeeded.
    One thread at a time; a parse keeps the calling thread in the classic locale. */
class CSkinParser : public IParserElementHandler, private IMarkupReaderTarget
{
public:
    using BeginCommand = Core::TIArgReturnCommand<const Containers::IConstNamedAttributes&, bool>;
    using EndCommand = Core::TIReturnCommand<bool>;

    /** What one parse may take, so that no markup hangs or exhausts the reader. Beyond a limit
        the parse stops with an error and fails. */
    struct CLimits
    {
        /** Elements handed to the preprocessor (read, replayed or recorded) and REPEAT iterations. */
        std::int64_t maxElements = 2'000'000;
        /** Bytes of attribute values handed to the preprocessor and made by substitution. */
        std::int64_t maxValueBytes = std::int64_t(512) << 20;
        /** The longest value a variable substitution may build. */
        std::int64_t maxValueLength = std::int64_t(4) << 20;
        /** Files and "content" texts read inside one another. */
        int maxIncludeDepth = 24;
        /** Elements open inside one another, replays and the reader's own nesting. */
        int maxElementDepth = 200;
        /** Definitions whose base is another definition. */
        int maxDefinitionChain = 32;
        /** Instances of one template open inside one another. */
        int maxTemplateRecursion = 128;
        /** The longest file or "content" text one reader reads. */
        std::int64_t maxFileBytes = std::int64_t(32) << 20;
        /** The longest attribute value, in UTF-8 bytes, the reader hands on. */
        std::int64_t maxAttributeBytes = std::int64_t(4) << 20;
        /** The most bytes the reader reads without reaching an element's begin or end or a
            comment: it holds a start tag, a comment or a text whole, several times over. */
        std::int64_t maxMarkupBytes = std::int64_t(8) << 20;
    };

    /** The parser's preprocessor state, written to or read from a data stream; flags choose the
        items: 1 root folder and current file, 8 definitions, 4 templates, 2 variables. The parser
        must outlive it. */
    class CPublicState : public virtual Serialization::ISerializable
    {
    public:
        CPublicState(CSkinParser& parser, int flags) : mParser(parser), mFlags(flags) {}
        bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
        bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    private:
        CSkinParser& mParser;
        int mFlags;
    };

    explicit CSkinParser(Core::IMessageLog* log);
    CSkinParser(const CSkinParser&) = delete;
    CSkinParser& operator=(const CSkinParser&) = delete;
    ~CSkinParser() override;

    /** The parser owns the command from now on, also when the answer is false (null name). A
        command already registered under the name is released. */
    bool RegisterElementBeginHandler(const char* name, BeginCommand* command);
    bool RegisterElementEndHandler(const char* name, EndCommand* command);
    /** Releases every handler, the directives' included. */
    void ClearElementHandlers();
    /** ClearElementHandlers, then the directives again. */
    void ResetElementHandlers();
    /** The name the first element of a file must have; empty for none. Kept across parses. */
    void SetRootElementName(const char* name);
    /** Visible to every later substitution of the current (or next) parse; removed at its end. */
    void SetVariable(const char* name, const char* value);
    /** The variables as they stand now (set ones, and a running parse's own). */
    const Containers::IConstNamedAttributes& GetVariables() const { return mVariables; }

    bool ParseFile(const char* path);
    bool ParseString(const char* xml);
    void SetRootFilePath(const char* folder);
    const char* GetRootFilePath() const { return mRootFolder.GetString(); }
    const char* GetCurrentFile() const { return mCurrentFile.GetString(); }
    const char* GetCurrentElementName() const { return mCurrentElementName.GetString(); }
    int GetCurrentLineNumber() const;

    /** The attribute as a number or a formula; an empty or absent one keeps the value. False with
        an error when it is neither. */
    bool GetNumberAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, double* value);
    /** The text with the innermost template's parameters, its repeats' indexes and the variables
        substituted; a new[] buffer in result. */
    void ExpandText(const char* text, char** result);
    // Paths resolved against the root folder; each a new[] buffer, or null when nothing is found.
    char* GetSuffixedPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                   const char* nameSuffix, const char* fileSuffix);
    char* FindPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* const* parts, int count);
    char* DeriveExistingPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* const* parts,
                                      int count);
    char* FindStatePathAttribute(const Containers::IConstNamedAttributes& attributes, const char* const* parts,
                                 int count);
    char* FindSuffixedStatePathAttribute(const Containers::IConstNamedAttributes& attributes, const char* const* parts,
                                         int count, const char* const* suffixes, int suffixCount);
    /** A regular file (no folder, device or pipe); answers are kept for the parser's life. */
    bool FileExists(const char* path);

    /** From a begin handler: the element's content is recorded instead of handled, until the
        matching end handler calls EndContentRecording. Recordings do not nest. */
    void BeginContentRecording(Containers::CNamedAttributes* attributes);
    /** The recorded content (the caller owns it) and the pointer given at the begin; null when no
        recording runs. */
    IParsedTemplate* EndContentRecording(Containers::CNamedAttributes** attributes);
    /** A new view of the parser's state that the caller owns. */
    CPublicState* CreatePublicState(int flags);

    void SetLimits(const CLimits& limits) { mLimits = limits; }
    const CLimits& GetLimits() const { return mLimits; }
    /** The engine of build-time scripts (not owned; null: scripts are refused with an error). By
        default the parser owns one when a scripting library is linked. */
    void SetBuildTimeScriptEngine(IBuildTimeScriptEngine* engine) { mScriptEngine = engine; }
    /** Gives the parser's own build-time engine the package and user data folders as roots. */
    void SetScriptDataFolders(const char* packageDataFolder, const char* userDataFolder);

    bool OnElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes) override;
    bool OnElementEnd(const char* name) override;

protected:
    /** Runs the begin handler registered for the name (handled set); an unknown element is
        skipped with an information message and answers true. */
    virtual bool DispatchElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes,
                                      bool& handled);
    virtual bool DispatchElementEnd(const char* name, bool& handled);
    Core::IMessageLog* GetMessageLog() const { return mLog; }
    bool HasBeginHandler(const char* name) const;

public:
    /** Stops the parse with an error, as its own limits do (a builder's budget past); only the
        first such error is logged. */
    void StopParse(const std::string& message) { Abort(message); }
    /** The templates being instantiated now, the outermost first. */
    const std::vector<std::string>& GetInstanceNames() const noexcept { return mInstanceNames; }

    /** The XML reader, installed by the markup reader's library (AppEngine/MarkupReader). */
    static void SetMarkupReader(ReadMarkupFunction read) noexcept;
    /** Called when markup is to be read and no reader is installed: loads the library that
        installs it, true when it did. */
    static void SetMarkupReaderLoader(bool (*load)()) noexcept;

private:
    /** The installed reader, loaded when missing; null when there is none. */
    static ReadMarkupFunction GetMarkupReader();

    struct CPending
    {
        IParsedTemplateInstance* instance;
        std::size_t scopeMark;
    };
    struct CRejected
    {
        std::string name;
        int depth;
    };
    struct CLocal
    {
        int depth;
        std::string name;
    };

    void RegisterPreprocessorElements();
    void BeginParse();
    void EndParse();
    bool IncludeFile(const char* path);
    bool ParseBuffer(const char* xml);
    /** Runs a new reader over a file (path) or a text (xml); answers the success flag. */
    bool RunReader(const char* path, const char* xml);
    /** False, with the parse stopped, when the file or text is beyond the size limit. */
    bool FitsFileLimit(const char* path, const char* xml);
    /** What a file leaves open, so that a cut file can be closed again when its reader ends. */
    struct COpenState
    {
        int readerDepth;
        int depth;
        std::size_t pending;
        std::size_t scopes;
        bool insideDefine;
        bool insideUndefine;
        bool insideTemplate;
        bool repeatRecording;
        int contentCounter;
    };
    COpenState SaveOpenState() const;
    void RestoreOpenState(const COpenState& open);
    void SetFileVariables();

    /** What an element's begin does: recorded into a REPEAT or TEMPLATE, a name defined or
        undefined, or (normal) the element itself. */
    enum class EMode
    {
        RecordingRepeat,
        Define,
        RecordingTemplate,
        Undefine,
        Normal
    };
    EMode GetMode() const;
    /** usedName: the element's name as it was used, before definitions were expanded. */
    bool BeginElement(const char* name, const char* usedName, const Containers::IConstNamedAttributes& attributes,
                      bool applyRootRule, int chain, bool& rejected);
    bool RecordBegin(CTemplateParser& recorder, const char* name, const Containers::IConstNamedAttributes& attributes);
    bool BeginInDefine(const char* name, const Containers::IConstNamedAttributes& attributes);
    bool BeginNormal(const char* name, const char* usedName, const Containers::IConstNamedAttributes& attributes,
                     bool applyRootRule, int chain, bool& rejected);
    /** False when the element breaks the root element rule; the first element's build-time
        script is loaded. */
    bool ApplyRootRule(const char* name, const Containers::IConstNamedAttributes& attributes);
    void LoadBuildTimeScript(const Containers::IConstNamedAttributes& attributes);
    bool BeginDefined(const char* name, const char* usedName, const Containers::IConstNamedAttributes& attributes,
                      int chain, bool& rejected);
    bool BeginInstance(CTemplateRootNode& found, const char* name, const Containers::IConstNamedAttributes& values);
    bool EndElement(const char* name, int chain);
    void EndInstance(const char* name);
    bool EndHandled(const char* name);
    static bool HoldsDelimiter(const Containers::IConstNamedAttributes& attributes);
    bool SubstituteVariables(Containers::CNamedAttributes& attributes);
    bool PlayInstance(IParsedTemplateInstance& instance, const char* name);
    void PopLocalVariables();
    void ReleasePending(std::size_t keep);

    /** One more element against the element limit; false stops the parse. */
    bool CountElement();
    bool ChargeElement(const Containers::IConstNamedAttributes& attributes);
    bool ChargeBytes(std::int64_t bytes);
    bool CheckDepth(const char* name);
    /** Stops the parse with the nesting error; false. */
    bool TooDeep(const char* name);
    /** Stops the parse: every later element is ignored and the parse fails. */
    void Abort(const std::string& message);
    void Log(int kind, const std::string& text) const;
    std::string LineText() const;

    bool BeginInclude(const Containers::IConstNamedAttributes& attributes);
    bool BeginIncludeOnce(const Containers::IConstNamedAttributes& attributes);
    bool IncludeResolved(const char* path, const Containers::IConstNamedAttributes& attributes);
    bool EndPassThrough();
    bool BeginDefine(const Containers::IConstNamedAttributes& attributes);
    bool EndDefine();
    bool BeginUndefine(const Containers::IConstNamedAttributes& attributes);
    bool EndUndefine();
    bool BeginTemplate(const Containers::IConstNamedAttributes& attributes);
    bool EndTemplate();
    bool BeginVariable(const Containers::IConstNamedAttributes& attributes);
    bool BeginLocalVariable(const Containers::IConstNamedAttributes& attributes);
    bool BeginRepeat(const Containers::IConstNamedAttributes& attributes);
    bool EndRepeat();
    /** Plays the REPEAT body once with that index; false stops the repeat. */
    bool RepeatOnce(IParsedTemplate& body, const std::string& indexName, const std::string& index);
    bool GetIntegerAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int& out);
    void InvalidFormula(const char* text);

    // What the reader hands on (IMarkupReaderTarget).
    std::int64_t GetMaxAttributeBytes() const override { return mLimits.maxAttributeBytes; }
    std::int64_t GetMaxMarkupBytes() const override { return mLimits.maxMarkupBytes; }
    bool IsStopped() const override { return mAborted; }
    IMarkupReaderPosition* SetReaderPosition(IMarkupReaderPosition* position) override;
    void ReaderElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes) override;
    void ReaderElementEnd(const char* name) override;
    void ReaderMessage(int kind, const char* prefix, int line, const char* message) override;
    void StopAtLongValue(const char* element, const char* attribute) override;
    void StopAtMarkupWithoutElement() override;
    void ReaderFailed(const char* cause) override;
    bool ReadMarkupFile(const char* path, std::string& text) override;

    Core::IMessageLog* mLog;
    std::unordered_map<std::string, std::unique_ptr<BeginCommand>> mBeginHandlers;
    std::unordered_map<std::string, std::unique_ptr<EndCommand>> mEndHandlers;
    std::unordered_map<std::string, bool> mExistenceCache;
    CLimits mLimits;
    IBuildTimeScriptEngine* mScriptEngine = nullptr;
    std::unique_ptr<IBuildTimeScriptEngine> mOwnedScriptEngine;

    bool mSuccess = true;
    bool mParsing = false;
    bool mAborted = false;
    std::int64_t mElements = 0;
    std::int64_t mValueBytes = 0;
    Core::CCharString mCurrentElementName;
    Core::CCharString mRootElementName;
    bool mRootSeen = false;

    CDefineParser mDefineParser;
    CTemplateParser mTemplateParser;
    CTemplateParser mRepeatParser;
    int mRepeatCount = 0;
    int mRepeatStart = 0;
    Core::CCharString mRepeatIndexList;
    Core::CCharString mRepeatIndexName;
    bool mRepeatRecording = false;

    std::unique_ptr<CTemplateParser> mContentRecorder;
    Containers::CNamedAttributes* mContentAttributes = nullptr;
    int mContentCounter = 0;

    bool mInsideDefine = false;
    bool mInsideUndefine = false;
    bool mInsideTemplate = false;

    IMarkupReaderPosition* mReader = nullptr;
    int mReaderDepth = 0; // elements open in the reader, included files' too
    std::vector<std::string> mOpenFiles;
    int mIncludeDepth = 0;

    Containers::CNamedAttributes mVariables;
    Core::CCharString mCurrentFile;
    Core::CCharString mRootFolder;
    std::optional<Core::CClassicLocaleScope> mLocale;
    std::set<std::string> mIncludedOnce;
    std::vector<CPending> mPending;
    std::vector<IParsedTemplateInstance*> mScopes; // null marks the start of a template instance
    std::vector<std::string> mInstanceNames;
    std::vector<CLocal> mLocals;
    std::vector<CRejected> mRejected;
    int mDepth = 0;
};
} // namespace Velmor::AppEngine
