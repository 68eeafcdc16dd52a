// The parser's side of the XML reader: the size limits and what a reader leaves open. The reader
// itself (MarkupReader/SkinMarkupReader.cpp, over IMarkupReaderTarget) reads a file or a text piece by piece and hands
// elements and messages to the parser; it is installed from outside, so that a program (a
// plug-in's processing half) that reads no markup loads no XML library.

#include "Velmor/AppEngine/Parsing/CSkinParser.h"

#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/COutsideFile.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>

namespace Velmor::AppEngine
{
namespace
{
std::atomic<ReadMarkupFunction> gMarkupReader{nullptr};
std::atomic<bool (*)()> gMarkupReaderLoader{nullptr};
} // namespace

void CSkinParser::SetMarkupReader(ReadMarkupFunction read) noexcept
{
    gMarkupReader.store(read);
}

void CSkinParser::SetMarkupReaderLoader(bool (*load)()) noexcept
{
    gMarkupReaderLoader.store(load);
}

ReadMarkupFunction CSkinParser::GetMarkupReader()
{
    if (const ReadMarkupFunction read = gMarkupReader.load())
        return read;
    if (bool (*load)() = gMarkupReaderLoader.load(); load == nullptr || !load())
        return nullptr;
    return gMarkupReader.load();
}

int CSkinParser::GetCurrentLineNumber() const
{
    return mReader != nullptr ? mReader->GetLineNumber() : 0;
}

// ---- Reading

bool CSkinParser::RunReader(const char* path, const char* xml)
{
    const ReadMarkupFunction read = GetMarkupReader();
    if (read == nullptr)
    {
        Log(0, "Internal error");
        mSuccess = false;
        return false;
    }
    if (!FitsFileLimit(path, xml))
        return false;
    // What a cut file leaves open is closed again when it ends.
    const COpenState open = SaveOpenState();
    const bool failed = !read(*this, path, xml);
    if (mReaderDepth != open.readerDepth)
        RestoreOpenState(open);
    if (failed)
        mSuccess = false;
    return !failed && mSuccess;
}

bool CSkinParser::FitsFileLimit(const char* path, const char* xml)
{
    // The reader's memory grows with the longest element it holds, up to a few times the text's
    // size: a file beyond the limit is not read at all.
    std::int64_t bytes = 0;
    if (path != nullptr)
    {
        struct stat status
        {
        };
        bytes = stat(path, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
    }
    else
        bytes = static_cast<std::int64_t>(std::strlen(xml));
    if (bytes <= mLimits.maxFileBytes)
        return true;
    Abort((path != nullptr ? "'" + std::string(path) + "'" : std::string("A markup text")) + " holds " +
          std::to_string(bytes) + " bytes, more than the " + std::to_string(mLimits.maxFileBytes) +
          " a markup file may hold; the parse stops");
    return false;
}

CSkinParser::COpenState CSkinParser::SaveOpenState() const
{
    return {.readerDepth = mReaderDepth,
            .depth = mDepth,
            .pending = mPending.size(),
            .scopes = mScopes.size(),
            .insideDefine = mInsideDefine,
            .insideUndefine = mInsideUndefine,
            .insideTemplate = mInsideTemplate,
            .repeatRecording = mRepeatRecording,
            .contentCounter = mContentCounter};
}

void CSkinParser::RestoreOpenState(const COpenState& open)
{
    mReaderDepth = open.readerDepth;
    ReleasePending(open.pending);
    if (mScopes.size() > open.scopes)
        mScopes.resize(open.scopes);
    mDepth = open.depth;
    PopLocalVariables();
    mInsideDefine = open.insideDefine;
    mInsideUndefine = open.insideUndefine;
    if (mInsideTemplate && !open.insideTemplate)
    {
        while (mTemplateParser.GetOpenNodeCount() > 0)
            mTemplateParser.RecordElementEnd(nullptr);
        mTemplateParser.EndDefinition();
        mInsideTemplate = false;
    }
    if (mRepeatRecording && !open.repeatRecording)
    {
        mRepeatParser.Reset();
        mRepeatRecording = false;
    }
    mContentCounter = open.contentCounter;
}

// ---- What the reader hands on

IMarkupReaderPosition* CSkinParser::SetReaderPosition(IMarkupReaderPosition* position)
{
    IMarkupReaderPosition* const previous = mReader;
    mReader = position;
    return previous;
}

void CSkinParser::StopAtLongValue(const char* element, const char* attribute)
{
    mCurrentElementName = element;
    Abort(LineText() + ": '" + element + "': the value of '" + attribute + "' is longer than " +
          std::to_string(mLimits.maxAttributeBytes) + " bytes; the parse stops");
}

void CSkinParser::StopAtMarkupWithoutElement()
{
    Abort(LineText() + ": more than " + std::to_string(mLimits.maxMarkupBytes) +
          " bytes of markup without an element; the parse stops");
}

void CSkinParser::ReaderFailed(const char* cause)
{
    Log(0, cause);
}

bool CSkinParser::ReadMarkupFile(const char* path, std::string& text)
{
    if (System::ReadOutsideFile(path, System::EOutsideFile::Markup, text, mLog))
        return true;
    Log(0, std::string("'") + path + "': the file cannot be read");
    return false;
}

void CSkinParser::ReaderElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    mCurrentElementName = name;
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
} // namespace Velmor::AppEngine
