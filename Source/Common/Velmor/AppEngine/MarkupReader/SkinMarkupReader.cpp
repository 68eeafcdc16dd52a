// The XML reader under the preprocessor: reads a file or a text piece by piece, within the
// parser's limits, and hands elements and messages to the parser. Installed into the parser when
// this library starts.

#include "Velmor/AppEngine/MarkupReader/SkinMarkupReader.h"

#include "Velmor/AppEngine/MarkupReader/CXMLNamedAttributes.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/MarkupReader/XMLLibrary.h"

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

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace Velmor::AppEngine
{
namespace
{

/** The reader's content and error handler: turns the library's UTF-16 callbacks into the target's
    element calls and messages. */
class CReader final : public IMarkupReaderPosition, public xercesc::DefaultHandler
{
public:
    explicit CReader(IMarkupReaderTarget& target) : mTarget(target) {}

    /** The file or text through a stream that stops the reader once it has read more than the
        limit without reaching an element or a comment. */
    class CSource : public xercesc::InputSource
    {
    public:
        CSource(std::unique_ptr<xercesc::InputSource> source, CReader& reader)
            : xercesc::InputSource(source->getSystemId()), mSource(std::move(source)), mReader(reader)
        {
        }
        xercesc::BinInputStream* makeStream() const override
        {
            xercesc::BinInputStream* stream = mSource->makeStream();
            return stream != nullptr ? new CStream(stream, mReader) : nullptr;
        }
        bool getIssueFatalErrorIfNotFound() const override { return mSource->getIssueFatalErrorIfNotFound(); }

    private:
        std::unique_ptr<xercesc::InputSource> mSource;
        CReader& mReader;
    };

    class CStream : public xercesc::BinInputStream
    {
    public:
        CStream(xercesc::BinInputStream* stream, CReader& reader) : mStream(stream), mReader(reader) {}
        XMLFilePos curPos() const override { return mStream->curPos(); }
        XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override
        {
            if (!mReader.MayRead())
                return 0;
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
        if (!Handing())
            return;
        const Core::CCharString name = ToUTF8(qname);
        CXMLNamedAttributes values;
        const XMLSize_t count = attributes.getLength();
        for (XMLSize_t i = 0; i < count; ++i)
        {
            // Measured before it is converted: a long value would be copied several times over.
            if (UTF8Length(attributes.getValue(i)) > mTarget.GetMaxAttributeBytes())
            {
                mTarget.StopAtLongValue(name.GetString(), ToUTF8(attributes.getQName(i)).GetString());
                return;
            }
            values.AddAttribute(attributes.getQName(i), attributes.getValue(i));
        }
        mTarget.ReaderElementBegin(name.GetString(), values);
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override
    {
        if (Handing())
            mTarget.ReaderElementEnd(ToUTF8(qname).GetString());
    }

    void characters(const XMLCh* const, const XMLSize_t) override { Mark(); }
    void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override { Mark(); }
    void processingInstruction(const XMLCh* const, const XMLCh* const) override { Mark(); }
    void comment(const XMLCh* const, const XMLSize_t) override { Mark(); }
    void startCDATA() override { Mark(); }
    void endCDATA() override { Mark(); }
    void resetDocument() override {}
    void resetErrors() override {}
    void setDocumentLocator(const xercesc::Locator* const locator) override { mLocator = locator; }

    void error(const xercesc::SAXParseException& exception) override { Report(0, "line ", exception); }
    void fatalError(const xercesc::SAXParseException& exception) override
    {
        Report(0, "Fatal error line ", exception);
    }
    void warning(const xercesc::SAXParseException& exception) override { Report(1, "", exception); }

    int GetLineNumber() const override { return mLocator != nullptr ? static_cast<int>(mLocator->getLineNumber()) : 0; }

private:
    void Report(int kind, const char* prefix, const xercesc::SAXParseException& exception)
    {
        mTarget.ReaderMessage(kind, prefix, static_cast<int>(exception.getLineNumber()),
                              ToUTF8(exception.getMessage()).GetString());
    }

    void Mark() { mMark = mRead; }

    /** Marks what the reader hands on; false once the parse has stopped. */
    bool Handing()
    {
        Mark();
        return !mTarget.IsStopped();
    }

    /** The text in UTF-8; empty when it does not convert. */
    static Core::CCharString ToUTF8(const XMLCh* text)
    {
        Core::CCharString converted;
        if (!TranscodeToUTF8(text, converted))
            converted = "";
        return converted;
    }

    bool MayRead()
    {
        if (mTarget.IsStopped())
            return false;
        if (mRead - mMark < mTarget.GetMaxMarkupBytes())
            return true;
        mTarget.StopAtMarkupWithoutElement();
        return false;
    }

    static std::int64_t UTF8Length(const XMLCh* text)
    {
        std::int64_t length = 0;
        for (const XMLCh* unit = text; unit != nullptr && *unit != 0; ++unit)
            length += *unit < 0x80 ? 1 : *unit < 0x800 ? 2 : (*unit >= 0xD800 && *unit <= 0xDBFF) ? 1 : 3;
        return length;
    }

    IMarkupReaderTarget& mTarget;
    const xercesc::Locator* mLocator = nullptr;
    std::int64_t mRead = 0; // bytes the stream gave the reader
    std::int64_t mMark = 0; // mRead when the reader last handed something on
};

/** Reads with the handler; false when the library failed (out of memory, an internal error). */
bool ReadWith(CReader& handler, IMarkupReaderTarget& target, const char* path, const char* xml)
{
    try
    {
        // Markup needs no DTD: none is fetched, no external entity is resolved, and entity
        // expansion is bounded.
        xercesc::SecurityManager security;
        security.setEntityExpansionLimit(10000);
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
        // A file is read whole from one descriptor first: a regular file within the markup
        // bound, never a pipe or a device the library would open by name and wait on.
        std::string text;
        std::size_t length = 0;
        if (path != nullptr)
        {
            if (!target.ReadMarkupFile(path, text))
                return false;
            xml = text.c_str();
            length = text.size();
        }
        else
            length = std::strlen(xml);
        std::unique_ptr<xercesc::InputSource> inner =
            std::make_unique<xercesc::MemBufInputSource>(reinterpret_cast<const XMLByte*>(xml), length, "", false);
        if (path != nullptr)
        {
            // Messages and positions still name the file.
            const xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(path), std::strlen(path), "UTF-8");
            inner->setSystemId(wide.str());
        }
        const auto source = std::make_unique<CReader::CSource>(std::move(inner), handler);
        reader->setLexicalHandler(&handler);
        // Read piece by piece, so that a stopped parse reads nothing more: the rest of a file
        // could keep the reader busy for minutes.
        xercesc::XMLPScanToken token;
        bool more = reader->parseFirst(*source, token);
        while (more && !target.IsStopped())
            more = reader->parseNext(token);
        if (more)
            reader->parseReset(token);
        return true;
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        target.ReaderFailed("Out of memory");
    }
    catch (...)
    {
        target.ReaderFailed("Internal error");
    }
    return false;
}

} // namespace

bool ReadSkinMarkup(IMarkupReaderTarget& target, const char* path, const char* xml)
{
    if (!StartXMLLibrary())
    {
        target.ReaderFailed("Internal error");
        return false;
    }
    CReader handler(target);
    IMarkupReaderPosition* const previous = target.SetReaderPosition(&handler);
    const bool read = ReadWith(handler, target, path, xml);
    target.SetReaderPosition(previous);
    return read;
}

namespace
{
// Installed when this library starts.
[[maybe_unused]] const bool gInstalled = (CSkinParser::SetMarkupReader(&ReadSkinMarkup), true);
} // namespace

} // namespace Velmor::AppEngine
