/*
 * Reads skin markup with the Xerces SAX2 reader and runs a preprocessor over it before elements
 * reach the registered begin and end handlers. ParseFile and ParseString both bracket their work
 * with BeginParse and EndParse, and RunReader is entered again for an included file while the
 * outer one is still being read. The callbacks of CReader lead to OnElementBegin and OnElementEnd,
 * which record, expand or dispatch an element according to the parser's current mode. Begin and
 * end are judged separately, so both must choose matching branches or mDepth, mPending and mScopes
 * drift apart. Abort sets mAborted, which ends each reader still open.
 */
#include "Velmor/AppEngine/CSkinParser.h"

#include "Velmor/AppEngine/CXMLNamedAttributes.h"
#include "Velmor/AppEngine/IBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/ScriptEngineRegistry.h"
#include "Velmor/AppEngine/XMLLibrary.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/TArgReturnCommand.h"
#include "Velmor/Core/TReturnCommand.h"
#include "Velmor/Core/TextFunctions.h"
#include "Velmor/CoreUtilities/VariableReplacement.h"
#include "Velmor/System/CFilePath.h"
#include "Velmor/System/UserFolders.h"

#include <sys/stat.h>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace Velmor::AppEngine
{
/** The reader's content and error handler: turns the library's UTF-16 callbacks into the parser's
    element calls and messages. */
class CSkinParser::CReader : public xercesc::DefaultHandler
{
public:
    explicit CReader(CSkinParser& parser) : mParser(parser) {}

    /** The file or text through a stream that stops the reader once it has read more than the
        limit without reaching an element or a comment. */
    class CSource : public xercesc::InputSource
    {
    public:
        // The base class is initialised before the members, so the system id is read from the
        // source before mSource takes it over.
        CSource(std::unique_ptr<xercesc::InputSource> source, CReader& reader)
            : xercesc::InputSource(source->getSystemId()), mSource(std::move(source)), mReader(reader)
        {
        }
        xercesc::BinInputStream* makeStream() const override
        {
            // The caller of makeStream owns the result, and CStream in turn owns the inner stream.
            // A null stream is passed on unwrapped, because that is how Xerces learns that the
            // input could not be opened.
            xercesc::BinInputStream* stream = mSource->makeStream();
            return stream != nullptr ? new CStream(stream, mReader) : nullptr;
        }
        bool getIssueFatalErrorIfNotFound() const override { return mSource->getIssueFatalErrorIfNotFound(); }

    private:
        std::unique_ptr<xercesc::InputSource> mSource;
        CReader& mReader;
    };

    // Counts the bytes that pass through and answers 0, which Xerces takes as the end of the
    // input, once MayRead refuses. The refusal therefore looks like a cut file to the reader, and
    // the message about it comes from Abort.
    class CStream : public xercesc::BinInputStream
    {
    public:
        CStream(xercesc::BinInputStream* stream, CReader& reader) : mStream(stream), mReader(reader) {}
        XMLFilePos curPos() const override { return mStream->curPos(); }
        XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override
        {
            if (!mReader.MayRead())
                return 0;
            // MayRead is asked before the block is read, so the total can pass the limit by up to
            // one block.
            const XMLSize_t count = mStream->readBytes(toFill, maxToRead);
            mReader.mRead += static_cast<std::int64_t>(count);
            return count;
        }
        const XMLCh* getContentType() const override { return mStream->getContentType(); }

    private:
        std::unique_ptr<xercesc::BinInputStream> mStream;
        CReader& mReader;
    };

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const xercesc::Attributes& attributes) override
    {
        Mark();
        // One parse step can still deliver callbacks after Abort, so the element callbacks check
        // the flag themselves.
        if (mParser.mAborted)
            return;
        Core::CCharString name;
        if (!TranscodeToUTF8(qname, name))
            name = "";
        CXMLNamedAttributes values;
        const XMLSize_t count = attributes.getLength();
        for (XMLSize_t i = 0; i < count; ++i)
        {
            // Measured before it is converted: a long value would be copied several times over.
            if (UTF8Length(attributes.getValue(i)) > mParser.mLimits.maxAttributeBytes)
            {
                Core::CCharString attribute;
                if (!TranscodeToUTF8(attributes.getQName(i), attribute))
                    attribute = "";
                // ReaderElementBegin is not reached on this path, so the name is set here.
                // mReaderDepth stays as it was, as the element never counted as open.
                mParser.mCurrentElementName = name;
                mParser.Abort(mParser.LineText() + ": '" + name.GetString() + "': the value of '" +
                              attribute.GetString() + "' is longer than " +
                              std::to_string(mParser.mLimits.maxAttributeBytes) + " bytes; the parse stops");
                return;
            }
            values.AddAttribute(attributes.getQName(i), attributes.getValue(i));
        }
        mParser.ReaderElementBegin(name.GetString(), values);
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override
    {
        Mark();
        if (mParser.mAborted)
            return;
        Core::CCharString name;
        if (!TranscodeToUTF8(qname, name))
            name = "";
        mParser.ReaderElementEnd(name.GetString());
    }

    void characters(const XMLCh* const, const XMLSize_t) override { Mark(); }
    void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override { Mark(); }
    void processingInstruction(const XMLCh* const, const XMLCh* const) override { Mark(); }
    void comment(const XMLCh* const, const XMLSize_t) override { Mark(); }
    void startCDATA() override { Mark(); }
    void endCDATA() override { Mark(); }
    void resetDocument() override {}
    void resetErrors() override {}
    // The locator belongs to the reader and is only meaningful while that reader parses. Until it
    // is handed over, GetLineNumber answers 0.
    void setDocumentLocator(const xercesc::Locator* const locator) override { mLocator = locator; }

    void error(const xercesc::SAXParseException& exception) override { Report(0, "line ", exception); }
    void fatalError(const xercesc::SAXParseException& exception) override
    {
        Report(0, "Fatal error line ", exception);
    }
    void warning(const xercesc::SAXParseException& exception) override { Report(1, "", exception); }

    int GetLineNumber() const { return mLocator != nullptr ? static_cast<int>(mLocator->getLineNumber()) : 0; }

private:
    // Kind 0 is an error and makes the parse fail in ReaderMessage; kind 1 is a warning and does
    // not. A message that cannot be transcoded is reported with empty text, so the line number
    // still gets through.
    void Report(int kind, const char* prefix, const xercesc::SAXParseException& exception)
    {
        Core::CCharString message;
        if (!TranscodeToUTF8(exception.getMessage(), message))
            message = "";
        mParser.ReaderMessage(kind, prefix, static_cast<int>(exception.getLineNumber()), message.GetString());
    }

    // Text, white space, processing instructions and CDATA sections count as progress too, as
    // their callbacks also call this. With a limit of 1000 and a mark at 5000, reading is refused
    // once mRead is 6000 or more.
    void Mark() { mMark = mRead; }

    bool MayRead()
    {
        if (mParser.mAborted)
            return false;
        if (mRead - mMark < mParser.mLimits.maxMarkupBytes)
            return true;
        mParser.Abort(mParser.LineText() + ": more than " + std::to_string(mParser.mLimits.maxMarkupBytes) +
                      " bytes of markup without an element; the parse stops");
        return false;
    }

    // Counts the bytes the text takes in UTF-8 without converting it; null counts as 0. A high
    // surrogate adds 1 and the low one after it adds 3, so the pair D83D DE00 gives the 4 bytes of
    // its UTF-8 form, while 20AC alone gives 3.
    static std::int64_t UTF8Length(const XMLCh* text)
    {
        std::int64_t length = 0;
        for (const XMLCh* unit = text; unit != nullptr && *unit != 0; ++unit)
            length += *unit < 0x80 ? 1 : *unit < 0x800 ? 2 : (*unit >= 0xD800 && *unit <= 0xDBFF) ? 1 : 3;
        return length;
    }

    CSkinParser& mParser;
    const xercesc::Locator* mLocator = nullptr;
    std::int64_t mRead = 0; // bytes the stream gave the reader
    std::int64_t mMark = 0; // mRead when the reader last handed something on
};

namespace
{
using BeginDirective = Core::TArgReturnCommand<CSkinParser, const Containers::IConstNamedAttributes&, bool>;
using EndDirective = Core::TReturnCommand<CSkinParser, bool>;

std::string ParserText(const char* text)
{
    // Building a std::string from a null pointer is undefined, so null becomes the empty string.
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

CSkinParser::CSkinParser(Core::IMessageLog* log)
    : mLog(log), mDefineParser(log), mTemplateParser(log, "TEMPLATE", "TEMPLATE_INNER_CONTENT"),
      mRepeatParser(log, "REPEAT", nullptr)
{
    StartXMLLibrary();
    mBeginHandlers.reserve(16);
    mEndHandlers.reserve(16);
    RegisterPreprocessorElements();
    SetScriptDataFolders("", "");
}

// Call it between parses: BeginParse is what initialises the engine, and an engine put in place
// during a parse would miss that call.
void CSkinParser::SetScriptDataFolders(const char* packageDataFolder, const char* userDataFolder)
{
    // Only the parser's own engine is replaced; one set from outside stays.
    if (mScriptEngine != mOwnedScriptEngine.get())
        return;
    // The reset destroys the engine mScriptEngine still points to, so the pointer has to be
    // renewed right after it. A null engine is allowed; the places that use it test for that.
    mOwnedScriptEngine.reset(CreateBuildTimeScriptEngine(packageDataFolder, userDataFolder));
    mScriptEngine = mOwnedScriptEngine.get();
}

CSkinParser::~CSkinParser()
{
    // mPending holds raw pointers that own their instances, so clearing the vector alone would
    // leak them.
    ReleasePending(0);
}

void CSkinParser::Log(int kind, const std::string& text) const
{
    if (mLog != nullptr)
        mLog->Log(kind, text.c_str(), 0);
}

std::string CSkinParser::LineText() const
{
    return "Line " + std::to_string(GetCurrentLineNumber());
}

// Takes ownership of the command even when it refuses a null name, in which case the command is
// deleted. A second registration under the same name destroys the first command. The name also
// becomes reserved: BeginElement refuses to let a DEFINE block define it.
bool CSkinParser::RegisterElementBeginHandler(const char* name, BeginCommand* command)
{
    std::unique_ptr<BeginCommand> owned(command);
    if (name == nullptr)
        return false;
    mBeginHandlers[name] = std::move(owned);
    return true;
}

bool CSkinParser::RegisterElementEndHandler(const char* name, EndCommand* command)
{
    std::unique_ptr<EndCommand> owned(command);
    if (name == nullptr)
        return false;
    mEndHandlers[name] = std::move(owned);
    return true;
}

// The preprocessor's own elements go as well, so afterwards INCLUDE or DEFINE is just an unknown
// tag. ResetElementHandlers puts them back.
void CSkinParser::ClearElementHandlers()
{
    mBeginHandlers.clear();
    mEndHandlers.clear();
}

void CSkinParser::ResetElementHandlers()
{
    ClearElementHandlers();
    RegisterPreprocessorElements();
}

void CSkinParser::RegisterPreprocessorElements()
{
    // Begin and end are registered as a pair, because a begin that switches on a mode such as
    // mInsideDefine needs its end handler to leave it again.
    const struct
    {
        const char* name;
        BeginDirective::Method begin;
        EndDirective::Method end;
    } directives[] = {
        {"INCLUDE", &CSkinParser::BeginInclude, &CSkinParser::EndPassThrough},
        {"INCLUDE_ONCE", &CSkinParser::BeginIncludeOnce, &CSkinParser::EndPassThrough},
        {"DEFINE", &CSkinParser::BeginDefine, &CSkinParser::EndDefine},
        {"UNDEFINE", &CSkinParser::BeginUndefine, &CSkinParser::EndUndefine},
        {"TEMPLATE", &CSkinParser::BeginTemplate, &CSkinParser::EndTemplate},
        {"VARIABLE", &CSkinParser::BeginVariable, &CSkinParser::EndPassThrough},
        {"LOCAL_VARIABLE", &CSkinParser::BeginLocalVariable, &CSkinParser::EndPassThrough},
        {"REPEAT", &CSkinParser::BeginRepeat, &CSkinParser::EndRepeat},
    };
    for (const auto& directive : directives)
    {
        RegisterElementBeginHandler(directive.name, new BeginDirective(this, directive.begin));
        RegisterElementEndHandler(directive.name, new EndDirective(this, directive.end));
    }
}

// An empty or null name switches the root element rule in BeginElement off.
void CSkinParser::SetRootElementName(const char* name)
{
    mRootElementName = name != nullptr ? name : "";
}

// EndParse clears the variables, so a caller's values last for one parse and must be set again
// before the next. BeginParse overwrites the names it sets itself, such as _SYSTEM_TYPE_. An empty
// name is ignored and a null value is stored as an empty one.
void CSkinParser::SetVariable(const char* name, const char* value)
{
    if (!Core::IsEmptyString(name))
        mVariables.SetValue(name, value != nullptr ? value : "");
}

// Holds for one parse only, since EndParse empties it. ParseFile resolves a relative path against
// it and then replaces it with the folder of the file.
void CSkinParser::SetRootFilePath(const char* folder)
{
    mRootFolder = folder != nullptr ? folder : "";
}

int CSkinParser::GetCurrentLineNumber() const
{
    return mReader != nullptr ? mReader->GetLineNumber() : 0;
}

// ---- Parses

bool CSkinParser::ParseFile(const char* path)
{
    // A handler that starts a second parse on this parser would have BeginParse wipe the state of
    // the running one, so the call is refused before anything is touched.
    if (mParsing)
    {
        Log(0, ParserText(path) + ": a parse is already running on this parser");
        return false;
    }
    BeginParse();
    System::CFilePath file(path != nullptr ? path : "");
    file.Normalize();
    // With the root folder /skins, the path main/a.xml becomes /skins/main/a.xml, and /skins/main
    // is the root folder from then on. BeginParse leaves mRootFolder alone, which is why the
    // caller's folder is still there at this point.
    if (!file.IsAbsolute() && !mRootFolder.IsEmpty())
        file.MakeAbsolute(mRootFolder.GetString());
    Core::CCharString folder(file.GetFolder(), true);
    if (!folder.IsEmpty())
        mRootFolder = folder;
    const bool result = IncludeFile(file.GetPath());
    EndParse();
    return result;
}

bool CSkinParser::ParseString(const char* xml)
{
    if (mParsing)
    {
        Log(0, "a parse is already running on this parser");
        return false;
    }
    BeginParse();
    const bool result = ParseBuffer(xml);
    EndParse();
    return result;
}

// Resets what one parse counts and collects. Variables and the root folder are left out on
// purpose, as the caller may have set them beforehand. The element and byte counters start at zero
// here and not in RunReader, so a file and its includes share one budget.
void CSkinParser::BeginParse()
{
    mRepeatParser.Reset();
    mRepeatCount = mRepeatStart = 0;
    mRepeatIndexList = "";
    mRepeatIndexName = "";
    mRepeatRecording = false;
    mIncludedOnce.clear();
    mRootSeen = mInsideDefine = mInsideUndefine = mInsideTemplate = false;
    mDepth = 0;
    mSuccess = true;
    mAborted = false;
    mElements = mValueBytes = 0;
    mReaderDepth = mIncludeDepth = 0;
    mOpenFiles.clear();
    mRejected.clear();
    if (mScriptEngine != nullptr)
        mScriptEngine->Initialize(mLog);
    // The applications folder has no counterpart here: the three program-files variables are empty.
    SetVariable("_SYSTEM_TYPE_", "Mac");
    SetVariable("_PROGRAM_FILES_PATH_", "");
    SetVariable("_PROGRAM_FILES_PATH_X86_", "");
    SetVariable("_PROGRAM_FILES_PATH_X64_", "");
    const Core::CCharString documents(System::GetUserDocumentsPath(), true);
    SetVariable("_USER_DOCUMENTS_PATH_", documents.GetString());
    SetVariable("_PROCESSOR_ARCHITECTURE_", "x64");
    // Numbers in markup always use the decimal point; only this thread is switched.
    mLocale.emplace();
    mParsing = true;
}

// Drops the state of the parse, including the caller's variables and root folder, and pairs
// Shutdown and the locale reset with their counterparts in BeginParse. mSuccess and mAborted keep
// their values until the next parse begins.
void CSkinParser::EndParse()
{
    mDefineParser.Clear();
    ReleasePending(0); // before the templates they replay
    mScopes.clear();
    mTemplateParser.Reset();
    mRepeatParser.Reset();
    mRepeatCount = mRepeatStart = 0;
    mRepeatIndexList = "";
    mRepeatIndexName = "";
    mRepeatRecording = false;
    mVariables.Clear();
    mIncludedOnce.clear();
    mLocals.clear();
    mRejected.clear();
    mContentRecorder.reset();
    mContentAttributes = nullptr;
    mContentCounter = 0;
    mRootSeen = mInsideDefine = mInsideUndefine = mInsideTemplate = false;
    mRootFolder = "";
    mDepth = 0;
    if (mScriptEngine != nullptr)
        mScriptEngine->Shutdown();
    mLocale.reset();
    mParsing = false;
}

// Runs when a file is entered and again when it is left, so _FILE_ and _DIR_ follow the file being
// read and return to the including one afterwards.
void CSkinParser::SetFileVariables()
{
    System::CFilePath file(mCurrentFile.GetString());
    file.ConvertBackslashes();
    const Core::CCharString folder(file.GetFolder(), true);
    mVariables.SetValue("_FILE_", file.GetPath());
    mVariables.SetValue("_DIR_", folder.GetString());
}

// Makes the file current, reads it and then restores the including file, also when the include is
// refused. A refusal only logs and returns false without clearing mSuccess, so the failure travels
// through the return value.
bool CSkinParser::IncludeFile(const char* path)
{
    const Core::CCharString includingFile = mCurrentFile;
    // Taken before the new reader starts, while the line number still belongs to the including
    // file.
    const int line = GetCurrentLineNumber();
    System::CFilePath normalized(path != nullptr ? path : "");
    normalized.Normalize();
    const std::string file(normalized.GetPath());
    mCurrentFile = file.c_str();
    SetFileVariables();
    bool result = false;
    // mOpenFiles holds just the chain of files now being read, so a file may be included twice in
    // a row but not from within itself. The first file of ParseFile counts as a level: with a
    // limit of 3, it and two nested includes are read and a third nested include is refused.
    const std::string where = " at line " + std::to_string(line) + " of '" + includingFile.GetString() + "'";
    if (!FileExists(file.c_str()))
        Log(0, ParserText(path) + ": file does not exist");
    else if (std::find(mOpenFiles.begin(), mOpenFiles.end(), file) != mOpenFiles.end())
        Log(0, "'" + file + "' is already being read: the INCLUDE" + where + " would read it again and is refused");
    else if (mIncludeDepth >= mLimits.maxIncludeDepth)
        Log(0, "'" + file + "': the INCLUDE" + where + " is nested more than " +
                   std::to_string(mLimits.maxIncludeDepth) + " levels deep and is refused");
    else
    {
        mOpenFiles.push_back(file);
        ++mIncludeDepth;
        result = RunReader(file.c_str(), nullptr);
        --mIncludeDepth;
        mOpenFiles.pop_back();
    }
    mCurrentFile = includingFile;
    SetFileVariables();
    return result;
}

bool CSkinParser::ParseBuffer(const char* xml)
{
    if (xml == nullptr)
        return false;
    return RunReader(nullptr, xml);
}

// Reads either the file at path or, when path is null, the text in xml, which must then not be
// null. It runs nested when a handler includes a file, so what it must restore is kept in locals.
bool CSkinParser::RunReader(const char* path, const char* xml)
{
    if (!StartXMLLibrary())
    {
        Log(0, "Internal error");
        mSuccess = false;
        return false;
    }
    // The reader's memory grows with the longest element it holds, up to a few times the text's
    // size: a file beyond the limit is not read at all.
    std::int64_t bytes = 0;
    if (path != nullptr)
    {
        struct stat status
        {
        };
        // A failing stat counts as size 0, which leaves it to the reader to report that the file
        // cannot be opened.
        bytes = stat(path, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
    }
    else
        bytes = static_cast<std::int64_t>(std::strlen(xml));
    if (bytes > mLimits.maxFileBytes)
    {
        // This stops the whole parse and not just this file: the readers of the including files
        // see mAborted and end too.
        Abort((path != nullptr ? "'" + std::string(path) + "'" : std::string("A markup text")) + " holds " +
              std::to_string(bytes) + " bytes, more than the " + std::to_string(mLimits.maxFileBytes) +
              " a markup file may hold; the parse stops");
        return false;
    }
    // What a cut file leaves open is closed again when it ends.
    const int readerDepth = mReaderDepth;
    // Taken before the first element, these values describe the place in the including file to
    // which the cleanup below returns.
    const int depth = mDepth;
    const std::size_t pending = mPending.size();
    const std::size_t scopes = mScopes.size();
    const bool insideDefine = mInsideDefine;
    const bool insideUndefine = mInsideUndefine;
    const bool insideTemplate = mInsideTemplate;
    const bool repeatRecording = mRepeatRecording;
    const int contentCounter = mContentCounter;

    CReader handler(*this);
    // The readers nest through this local. While an include runs, GetCurrentLineNumber reports
    // lines of the included file, and the outer reader comes back afterwards.
    CReader* const previous = mReader;
    mReader = &handler;
    bool failed = false;
    try
    {
        // Markup needs no DTD: none is fetched, no external entity is resolved, and entity
        // expansion is bounded.
        xercesc::SecurityManager security;
        // The manager is declared before the reader, which keeps only a pointer to it, so it is
        // destroyed after the reader.
        security.setEntityExpansionLimit(10000);
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
        std::unique_ptr<xercesc::InputSource> inner;
        if (path != nullptr)
        {
            const xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(path), std::strlen(path), "UTF-8");
            inner = std::make_unique<xercesc::LocalFileInputSource>(wide.str());
        }
        else
            inner = std::make_unique<xercesc::MemBufInputSource>(reinterpret_cast<const XMLByte*>(xml),
                                                                 std::strlen(xml), "", false);
        const auto source = std::make_unique<CReader::CSource>(std::move(inner), handler);
        // Comments and CDATA sections arrive through the lexical handler only. Without it they
        // would never reach Mark, and a long run of comments would count as markup without
        // progress.
        reader->setLexicalHandler(&handler);
        // Read piece by piece, so that a stopped parse reads nothing more: the rest of a file
        // could keep the reader busy for minutes.
        xercesc::XMLPScanToken token;
        bool more = reader->parseFirst(*source, token);
        while (more && !mAborted)
            more = reader->parseNext(token);
        // A true value here means the loop ended because of mAborted, with the scan still open;
        // the reset lets the reader drop it and close its input. After a normal end or a fatal
        // error there is nothing left to reset.
        if (more)
            reader->parseReset(token);
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        Log(0, "Out of memory");
        failed = true;
    }
    catch (...)
    {
        // Handlers run inside the parse calls, so an exception thrown by one of them also ends up
        // here. It ends this reader and fails the parse but does not set mAborted, so an including
        // file is read on.
        Log(0, "Internal error");
        failed = true;
    }
    mReader = previous;
    // The depths differ when elements stayed open: the markup was malformed, a handler threw or
    // the parse was stopped. If a file entered at depth 1 breaks off inside two open elements,
    // mReaderDepth is 3 here and goes back to 1. Balanced files skip all of this.
    if (mReaderDepth != readerDepth)
    {
        mReaderDepth = readerDepth;
        ReleasePending(pending);
        if (mScopes.size() > scopes)
            mScopes.resize(scopes);
        // The depth has to be restored first, because PopLocalVariables removes the locals that
        // lie deeper than mDepth.
        mDepth = depth;
        PopLocalVariables();
        mInsideDefine = insideDefine;
        mInsideUndefine = insideUndefine;
        if (mInsideTemplate && !insideTemplate)
        {
            // A template begun in the cut file is closed node by node before its definition is
            // ended, so the template parser is not left with open nodes.
            while (mTemplateParser.GetOpenNodeCount() > 0)
                mTemplateParser.RecordElementEnd(nullptr);
            mTemplateParser.EndDefinition();
            mInsideTemplate = false;
        }
        if (mRepeatRecording && !repeatRecording)
        {
            // A repeat begun in the cut file is discarded without being played.
            mRepeatParser.Reset();
            mRepeatRecording = false;
        }
        mContentCounter = contentCounter;
    }
    if (failed)
        mSuccess = false;
    // mSuccess covers the whole parse, so an include also returns false when something failed
    // before it.
    return !failed && mSuccess;
}

// The first answer for a path is kept, and neither BeginParse nor EndParse clears the cache. A
// file created or removed later is therefore not noticed by a parser that has already asked for
// it.
bool CSkinParser::FileExists(const char* path)
{
    if (Core::IsEmptyString(path))
        return false;
    const auto cached = mExistenceCache.find(path);
    if (cached != mExistenceCache.end())
        return cached->second;
    // Only regular files: a pipe or a device named by markup would block or never end.
    struct stat status
    {
    };
    const bool exists = stat(path, &status) == 0 && S_ISREG(status.st_mode);
    mExistenceCache.emplace(path, exists);
    return exists;
}

// ---- Reader callbacks

void CSkinParser::ReaderElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    mCurrentElementName = name;
    // mReaderDepth counts the elements open in the text, while mDepth counts those the
    // preprocessor has let through. They differ while elements are being recorded or a template is
    // expanded.
    if (++mReaderDepth > mLimits.maxElementDepth)
    {
        Abort(LineText() + ": '" + name + "': elements are nested more than " +
              std::to_string(mLimits.maxElementDepth) + " levels deep; the parse stops");
        return;
    }
    OnElementBegin(name, attributes);
}

void CSkinParser::ReaderElementEnd(const char* name)
{
    mCurrentElementName = name;
    // After Abort the end callbacks no longer get here, so the depth stays raised, and that is
    // what makes RunReader clean up.
    --mReaderDepth;
    OnElementEnd(name);
}

void CSkinParser::ReaderMessage(int kind, const char* prefix, int line, const char* message)
{
    // A stopped parse reads nothing more: what the reader says about the rest is not news.
    if (mAborted)
        return;
    System::CFilePath file(mCurrentFile.GetString());
    if (!mRootFolder.IsEmpty())
        file.MakeRelative(mRootFolder.GetString());
    std::string text = std::string(prefix) + std::to_string(line) + ": " + message + " (" + file.GetPath() + ")";
    Log(kind, text);
    if (kind == 0)
        mSuccess = false;
}

// ---- Budgets

void CSkinParser::Abort(const std::string& message)
{
    // Only the first reason is logged; later limits hit while the parse winds down are
    // consequences of it. The flag stays set until the next BeginParse.
    if (!mAborted)
        Log(0, message);
    mAborted = true;
    mSuccess = false;
}

bool CSkinParser::ChargeBytes(std::int64_t bytes)
{
    // The total never goes down, so it bounds all the value bytes handled in a parse and not those
    // held at one time. Reaching the limit exactly is still allowed.
    mValueBytes += bytes;
    if (mValueBytes <= mLimits.maxValueBytes)
        return true;
    Abort("The markup's attribute values exceed " + std::to_string(mLimits.maxValueBytes) +
          " bytes; the parse stops");
    return false;
}

bool CSkinParser::ChargeElement(const Containers::IConstNamedAttributes& attributes)
{
    if (++mElements > mLimits.maxElements)
    {
        Abort("The markup expands to more than " + std::to_string(mLimits.maxElements) +
              " elements; the parse stops");
        return false;
    }
    // The values are charged as written, and SubstituteVariables charges a changed value again at
    // its new length. A value of 3 bytes that grows to 100 costs 103 in total.
    std::int64_t bytes = 0;
    const auto values = attributes.CreateValuesIterator();
    for (values->First(); !values->IsDone(); values->Next())
        bytes += static_cast<std::int64_t>(std::strlen(values->GetValue()));
    return ChargeBytes(bytes);
}

bool CSkinParser::CheckDepth(const char* name)
{
    // Must be asked before mDepth is raised: with a limit of 100, an element at depth 99 passes
    // and becomes the hundredth level. TooDeep returns false, so its result can be handed straight
    // on.
    return mDepth < mLimits.maxElementDepth || TooDeep(name);
}

bool CSkinParser::TooDeep(const char* name)
{
    Abort(LineText() + ": '" + name + "': elements are nested more than " +
          std::to_string(mLimits.maxElementDepth) + " levels deep; the parse stops");
    return false;
}

// ---- The preprocessor

bool CSkinParser::OnElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    // Charged before the mode is looked at, so elements that are merely recorded use up the budget
    // too.
    if (name == nullptr || mAborted || !ChargeElement(attributes))
    {
        mSuccess = false;
        return false;
    }
    bool rejected = false;
    const bool result = BeginElement(name, name, attributes, true, 0, rejected);
    // A rejected element did not raise mDepth, so its end tag is met at the same depth it was
    // refused at. Rejected at depth 3, its ordinary children run at 4 and return to 3, and
    // EndElement then recognises the end by name and depth.
    if (rejected)
        mRejected.push_back({name, mDepth});
    mSuccess = mSuccess && result;
    return result;
}

// The order of the branches is the rule: recording modes come first, then the root rule,
// definitions, variables, templates, recorded content and finally the handlers. name changes as
// definitions are followed, while usedName stays as written for messages. chain counts the
// definitions followed so far.
bool CSkinParser::BeginElement(const char* name, const char* usedName,
                               const Containers::IConstNamedAttributes& attributes, bool applyRootRule, int chain,
                               bool& rejected)
{
    if (mRepeatRecording)
    {
        if (mRepeatParser.GetOpenNodeCount() > mLimits.maxElementDepth)
            return TooDeep(name);
        // The attributes are recorded as written, without substituting variables. Template bodies
        // below are treated the same way.
        mRepeatParser.RecordElementBegin(name, attributes);
        return true;
    }
    if (mInsideDefine)
    {
        // Raised even for a name that is then refused, because the end tag lowers the depth in
        // either case.
        ++mDepth;
        if (mBeginHandlers.find(name) != mBeginHandlers.end())
        {
            Log(0, std::string(name) +
                       ": you cannot redefine reserved elements. Please choose another name for your definition");
            return false;
        }
        // Variables are substituted when the definition is made, so changing a variable later does
        // not alter an existing definition.
        Containers::CNamedAttributes definition(attributes);
        if (!SubstituteVariables(definition))
            return false;
        mDefineParser.AddDefinition(name, definition);
        return true;
    }
    if (mInsideTemplate)
    {
        if (mTemplateParser.GetOpenNodeCount() > mLimits.maxElementDepth)
            return TooDeep(name);
        mTemplateParser.RecordElementBegin(name, attributes);
        return true;
    }
    if (mInsideUndefine)
    {
        ++mDepth;
        // Inside UNDEFINE the element's name is the argument: each child removes the definition of
        // that name and its attributes are not used.
        mDefineParser.Undefine(name);
        return true;
    }

    if (applyRootRule && !mRootElementName.IsEmpty())
    {
        if (!mRootSeen)
        {
            // Set before the name is compared, so only the first element is judged as the root. A
            // wrong root fails the parse without stopping it, and the elements inside it are still
            // processed.
            mRootSeen = true;
            if (mRootElementName != name)
            {
                Log(0, std::string("Invalid file: root element must be '") + mRootElementName.GetString() + "'");
                rejected = true;
                return false;
            }
            char* script = Containers::GetPathAttribute(attributes, "build_time_script_include", mRootFolder);
            const Core::CCharString scriptPath(script, true);
            if (!scriptPath.IsEmpty())
            {
                if (mScriptEngine == nullptr)
                {
                    Log(0, std::string("build_time_script_include: scripts are not available, '") +
                               scriptPath.GetString() + "' is not loaded");
                    // A script that is missing or does not build makes the parse fail, but the
                    // root element itself is still handled.
                    mSuccess = false;
                }
                else
                {
                    mScriptEngine->SetScriptFolder(mRootFolder.GetString());
                    if (!mScriptEngine->AddScriptFile(scriptPath, mLog) || !mScriptEngine->BuildScripts(mLog))
                        mSuccess = false;
                }
            }
        }
        else if (mRootElementName == name)
        {
            Log(0, std::string("Invalid file: '") + mRootElementName.GetString() + "' is reserved for root element");
            rejected = true;
            return false;
        }
    }

    if (mDefineParser.GetBaseType(name) != nullptr)
    {
        // With a limit of 2, A based on B based on C works if C is not defined itself; if it is,
        // the chain is already 2 and the element is rejected. Definitions that lead back to
        // themselves end here too.
        if (chain >= mLimits.maxDefinitionChain)
        {
            Log(0, std::string(usedName) + ": its definition leads through more than " +
                       std::to_string(mLimits.maxDefinitionChain) +
                       " definitions (base_type loops back); the element is not handled");
            rejected = true;
            return false;
        }
        Containers::CNamedAttributes expanded(attributes);
        // Expand works on a copy of the attributes and yields the base name, which may itself be
        // defined, hence the recursion. The root rule is off there because the written name has
        // already passed it.
        const std::string base(mDefineParser.Expand(name, expanded));
        const bool result = BeginElement(base.c_str(), usedName, expanded, false, chain + 1, rejected);
        mSuccess = mSuccess && result;
        return true;
    }

    // Most elements refer to no variable: they go on as they are, without a copy.
    std::optional<Containers::CNamedAttributes> substituted;
    if (HoldsDelimiter(attributes))
    {
        substituted.emplace(attributes);
        if (!SubstituteVariables(*substituted))
            return false;
    }
    const Containers::IConstNamedAttributes& values = substituted ? *substituted : attributes;

    if (CTemplateRootNode* found = mTemplateParser.GetTemplates().FindRoot(name))
    {
        // A template that uses itself more than once would branch out until the element limit:
        // recursion stops the parse like nesting does.
        if (found->GetInstanceCount() >= mLimits.maxTemplateRecursion)
        {
            Abort(std::string("Recursion detected: '") + name + " has been recursively instantiated more than " +
                  std::to_string(mLimits.maxTemplateRecursion) + " times.");
            // Carries no instance, but keeps to one entry for each template element begun and lets
            // ReleasePending cut the scopes correctly.
            mPending.push_back({nullptr, mScopes.size()});
            return false;
        }
        if (!CheckDepth(name))
            return false;
        ++mDepth;
        std::unique_ptr<IParsedTemplateInstance> instance(found->CreateInstance(values, this));
        // Both entries pushed below are taken off again by cutting mScopes back to this mark.
        const std::size_t mark = mScopes.size();
        mScopes.push_back(nullptr);
        mScopes.push_back(instance.get());
        // True means the template has been played to its end, so scopes and instance can go at
        // once. Otherwise both stay alive while the element's own content is read, and EndElement
        // plays the remainder.
        if (PlayInstance(*instance, name))
        {
            // The size is compared first because resize would add null entries if the list were
            // already shorter than the mark.
            if (mScopes.size() > mark)
                mScopes.resize(mark);
            instance.reset();
        }
        // The level counted only while the template played. Locals it created deeper down are
        // removed before the element's own content follows.
        --mDepth;
        PopLocalVariables();
        // An entry is pushed even when the instance is finished and null, because EndElement pops
        // one for each template end tag.
        mPending.push_back({instance.release(), mark});
        return true;
    }

    if (mContentRecorder && mContentCounter >= 0)
    {
        if (mContentRecorder->GetOpenNodeCount() > mLimits.maxElementDepth)
            return TooDeep(name);
        // Recorded content leaves mDepth alone and counts its open elements here instead. At 0 the
        // next end tag belongs to the element around the content, so EndElement tests for more
        // than 0 where this branch accepts 0.
        ++mContentCounter;
        mContentRecorder->RecordElementBegin(name, values);
        return true;
    }

    if (!CheckDepth(name))
        return false;
    // Raised before the handler runs, so the handler sees its own element's depth. An unknown tag
    // raises it as well, since its end tag will lower it.
    ++mDepth;
    bool handled = false;
    return DispatchElementBegin(name, values, handled);
}

bool CSkinParser::OnElementEnd(const char* name)
{
    if (name == nullptr || mAborted)
    {
        mSuccess = false;
        return false;
    }
    const bool result = EndElement(name, 0);
    mSuccess = mSuccess && result;
    return result;
}

// Mirrors the branches of BeginElement and must undo what the begin did. A change to the order or
// the depth counting in one needs its counterpart in the other.
bool CSkinParser::EndElement(const char* name, int chain)
{
    // The end that closes the repeat itself is not recorded: it falls through so that its end
    // handler can run. The template check below works the same way.
    if (mRepeatRecording && !mRepeatParser.IsAtDefinitionEnd(name))
    {
        mRepeatParser.RecordElementEnd(name);
        return true;
    }
    if (mInsideTemplate && !mTemplateParser.IsAtDefinitionEnd(name))
    {
        mTemplateParser.RecordElementEnd(name);
        return true;
    }
    // The end of an element refused at its begin reaches no handler.
    if (chain == 0 && !mRejected.empty() && mRejected.back().depth == mDepth && mRejected.back().name == name)
    {
        mRejected.pop_back();
        return true;
    }
    // Children of DEFINE and UNDEFINE are names being defined or removed, not uses of them, so
    // they must not be followed to their base type.
    if (!mInsideDefine && !mInsideUndefine)
    {
        if (const char* base = mDefineParser.GetBaseType(name))
        {
            if (chain >= mLimits.maxDefinitionChain)
                return false;
            const std::string baseName(base);
            const bool result = EndElement(baseName.c_str(), chain + 1);
            mSuccess = mSuccess && result;
            return true;
        }
    }
    if (mTemplateParser.GetTemplates().FindRoot(name) != nullptr)
    {
        if (!mPending.empty())
        {
            // Template elements nest, so the newest entry belongs to this end tag.
            const CPending pending = mPending.back();
            mPending.pop_back();
            if (pending.instance != nullptr)
            {
                std::unique_ptr<IParsedTemplateInstance> instance(pending.instance);
                // Plays what was left over at the begin tag. The scopes are cut only afterwards,
                // since the rest of the template still needs them.
                PlayInstance(*instance, name);
            }
            if (mScopes.size() > pending.scopeMark)
                mScopes.resize(pending.scopeMark);
        }
        return true;
    }
    if (mContentRecorder && mContentCounter > 0)
    {
        --mContentCounter;
        mContentRecorder->RecordElementEnd(name);
        return true;
    }
    bool result = true;
    bool dispatch = true;
    if (mInsideDefine)
        dispatch = std::strcmp(name, "DEFINE") == 0;
    else if (mInsideUndefine)
        dispatch = std::strcmp(name, "UNDEFINE") == 0;
    if (dispatch)
    {
        bool handled = false;
        result = DispatchElementEnd(name, handled);
    }
    // Lowered after the end handler, so the element's local variables are still there while the
    // handler runs.
    --mDepth;
    PopLocalVariables();
    return result;
}

bool CSkinParser::DispatchElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes,
                                       bool& handled)
{
    handled = false;
    const auto found = mBeginHandlers.find(name);
    if (found == mBeginHandlers.end() || !found->second)
    {
        // An unknown tag is logged but is not a failure. handled lets a caller tell it from a
        // handler that returned true.
        Log(2, std::string("Skipping '") + name + "': unknown tag");
        return true;
    }
    handled = true;
    return found->second->Execute(attributes);
}

bool CSkinParser::HasBeginHandler(const char* name) const
{
    return name != nullptr && mBeginHandlers.find(name) != mBeginHandlers.end();
}

bool CSkinParser::DispatchElementEnd(const char* name, bool& handled)
{
    handled = false;
    const auto found = mEndHandlers.find(name);
    if (found == mEndHandlers.end() || !found->second)
        return true;
    handled = true;
    return found->second->Execute();
}

bool CSkinParser::HoldsDelimiter(const Containers::IConstNamedAttributes& attributes)
{
    // A single dollar sign is enough to answer true; if it names no variable, the cost is one
    // needless copy.
    const auto values = attributes.CreateValuesIterator();
    for (values->First(); !values->IsDone(); values->Next())
        if (std::strchr(values->GetValue(), '$') != nullptr)
            return true;
    return false;
}

bool CSkinParser::SubstituteVariables(Containers::CNamedAttributes& attributes)
{
    // Changes are collected first and applied once both iterators are gone, so the attributes are
    // not modified while they are being walked.
    std::vector<std::pair<std::string, Core::CCharString>> changes;
    {
        const auto names = attributes.CreateNamesIterator();
        const auto values = attributes.CreateValuesIterator();
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        {
            if (std::strchr(values->GetValue(), '$') == nullptr)
                continue;
            Core::CCharString value(values->GetValue());
            bool tooLong = false;
            // There are three outcomes: replaced, too long, or nothing to replace, in which case
            // the value stays as it is. If w is 10, "$w$px" becomes "10px" and 4 bytes are
            // charged.
            if (CoreUtilities::ReplaceDelimitedVariables(mVariables, value, '$',
                                                         static_cast<std::size_t>(mLimits.maxValueLength), tooLong))
            {
                if (!ChargeBytes(value.GetLength()))
                    return false;
                changes.emplace_back(names->GetValue(), std::move(value));
            }
            else if (tooLong)
            {
                Abort(LineText() + ": '" + mCurrentElementName.GetString() + "': the value of '" + names->GetValue() +
                      "' grows beyond " + std::to_string(mLimits.maxValueLength) +
                      " bytes when its variables are substituted; the parse stops");
                return false;
            }
        }
    }
    for (const auto& [name, value] : changes)
        attributes.SetValue(name.c_str(), value.GetString());
    return true;
}

bool CSkinParser::PlayInstance(IParsedTemplateInstance& instance, const char* name)
{
    const bool done = instance.Play();
    // An element left out because its value grew too long would leave incomplete output, so the
    // whole parse is stopped. The result of Play is still returned, so the caller can release or
    // keep the instance as usual.
    if (instance.HasSkippedElements())
        Abort(std::string("'") + name + "': a parameter substitution grows a value beyond " +
              std::to_string(MaxSubstitutedValueLength) + " bytes; the parse stops");
    return done;
}

void CSkinParser::PopLocalVariables()
{
    // Relies on mLocals being ordered by depth, as the loop stops at the first entry that
    // survives. A local made at depth 3 is removed once mDepth falls to 2.
    while (!mLocals.empty() && mLocals.back().depth > mDepth)
    {
        mVariables.RemoveValue(mLocals.back().name.c_str());
        mLocals.pop_back();
    }
}

// Drops entries from the newest down until keep are left, without playing what remained of them.
void CSkinParser::ReleasePending(std::size_t keep)
{
    while (mPending.size() > keep)
    {
        const CPending pending = mPending.back();
        mPending.pop_back();
        // The scopes go first, so mScopes never points to a deleted instance.
        if (mScopes.size() > pending.scopeMark)
            mScopes.resize(pending.scopeMark);
        delete pending.instance;
    }
}
} // namespace Velmor::AppEngine
