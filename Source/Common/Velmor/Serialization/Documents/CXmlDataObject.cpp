#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <sys/stat.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace Velmor::Serialization
{
namespace
{
// The parser turns a raw carriage return into a line feed and drops text made only of white
// space (every character isspace() knows, form feed and vertical tab too), so both are printed
// as character references, which it reads back as they were.
class CRoundTripPrinter final : public tinyxml2::XMLPrinter
{
public:
    explicit CRoundTripPrinter(std::FILE* file, bool compact) : XMLPrinter(file, compact) {}

    bool Visit(const tinyxml2::XMLText& text) override
    {
        const char* value = text.Value();
        mBlankText = !text.CData() && value != nullptr && *value != '\0' &&
                     std::strspn(value, " \t\n\v\f\r") == std::strlen(value);
        if (mBlankText)
            SealElementIfJustOpened(); // the '>' must not take the place of the first character
        const bool result = XMLPrinter::Visit(text);
        mBlankText = false;
        return result;
    }

protected:
    void Write(const char* data, std::size_t size) override
    {
        if (mBlankText && size > 0)
        {
            mBlankText = false;
            WriteReference(*data);
            ++data;
            --size;
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < size; ++i)
        {
            if (data[i] != '\r')
                continue;
            XMLPrinter::Write(data + start, i - start);
            WriteReference('\r');
            start = i + 1;
        }
        XMLPrinter::Write(data + start, size - start);
    }

    void Putc(char ch) override
    {
        if (ch == '\r')
            WriteReference(ch);
        else
            XMLPrinter::Putc(ch);
    }

private:
    void WriteReference(char ch)
    {
        char reference[8];
        const int length = std::snprintf(reference, sizeof reference, "&#%d;", static_cast<unsigned char>(ch));
        XMLPrinter::Write(reference, static_cast<std::size_t>(length));
    }

    bool mBlankText = false;
};

constexpr const char* kNotXML = "the text is not an XML document";
constexpr const char* kUnreadable = "the file cannot be read";
constexpr const char* kTooManyAttributes = "an element has more attributes than a document may hold";

// Whether a start tag of the text has more than limit attributes, in one pass: every '=' outside
// quotes between "<name" and the tag's end counts (an attribute has exactly one). Comments, CDATA
// sections, declarations, end tags and processing instructions are passed over as the parser
// does; text that the parser would refuse may count high, never low.
bool HasElementWithMoreAttributes(std::string_view text, int limit) noexcept
{
    const auto skipPast = [&](std::size_t from, std::string_view end) {
        const std::size_t at = text.find(end, from);
        return at == std::string_view::npos ? text.size() : at + end.size();
    };
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos)
    {
        const std::string_view tag = text.substr(i + 1);
        if (tag.starts_with("!--"))
            i = skipPast(i + 4, "-->");
        else if (tag.starts_with("![CDATA["))
            i = skipPast(i + 9, "]]>");
        else if (tag.starts_with("?"))
            i = skipPast(i + 2, "?>");
        else if (tag.starts_with("!") || tag.starts_with("/"))
            i = skipPast(i + 2, ">");
        else
        {
            int count = 0;
            for (++i; i < text.size() && text[i] != '>'; ++i)
            {
                if (text[i] == '"' || text[i] == '\'')
                {
                    const std::size_t close = text.find(text[i], i + 1);
                    if (close == std::string_view::npos)
                        return false; // the value never ends: the parser refuses the text
                    i = close;
                }
                else if (text[i] == '=' && ++count > limit)
                    return true;
            }
        }
    }
    return false;
}
} // namespace

CXmlDataObject::CXmlDataObject(const char* rootName, int mode)
    : CXmlDocHolder(), CXmlBaseDataObject(nullptr, mode, nullptr, false)
{
    mDocument->InsertEndChild(mDocument->NewDeclaration());
    mElement = mDocument->NewElement(rootName != nullptr ? rootName : "Root");
    mDocument->InsertEndChild(mElement);
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : CXmlDocHolder(), CXmlBaseDataObject(nullptr, other.GetMode(), other.GetContext(), other.GetModeFlag())
{
    mDocument->InsertEndChild(mDocument->NewDeclaration());
    mElement = mDocument->NewElement("Root");
    mDocument->InsertEndChild(mElement);
    char* text = nullptr;
    other.Print(text);
    Parse(text);
    delete[] text;
}

bool CXmlDataObject::ParseChecked(const char* text, std::size_t length)
{
    if (HasElementWithMoreAttributes(std::string_view(text, length), kMaxAttributesPerElement))
    {
        mLoadError = kTooManyAttributes;
        return false;
    }
    if (!TakeRootAfterLoad(mDocument->Parse(text, length) == tinyxml2::XML_SUCCESS))
    {
        mLoadError = kNotXML;
        return false;
    }
    return true;
}

const char* CXmlDataObject::GetLoadError() const noexcept
{
    return mLoadError;
}

bool CXmlDataObject::TakeRootAfterLoad(bool loaded)
{
    // Text outside the root element is not XML; the parser lets it through, but the document
    // would print into one that no longer parses, so it is refused here.
    for (const tinyxml2::XMLNode* node = mDocument->FirstChild(); loaded && node != nullptr; node = node->NextSibling())
        if (node->ToText() != nullptr)
            loaded = false;
    if (!loaded)
        mDocument->Clear();
    mElement = loaded ? mDocument->FirstChildElement() : nullptr;
    return mElement != nullptr;
}

bool CXmlDataObject::Parse(const char* text, std::int64_t size)
{
    mDocument->Clear();
    mElement = nullptr;
    mLoadError = kNotXML;
    if (text == nullptr)
        return false;
    mLoadError = "";
    const std::size_t length = size < 0 ? std::strlen(text) : static_cast<std::size_t>(size);
    return ParseChecked(text, length);
}

const char* CXmlDataObject::GetRootName() const
{
    const tinyxml2::XMLElement* root = mDocument->RootElement();
    return root != nullptr && root->Name() != nullptr ? root->Name() : "";
}

bool CXmlDataObject::LoadFile(const char* path, System::EOutsideFile kind)
{
    mDocument->Clear();
    mElement = nullptr;
    mLoadError = kUnreadable;
    if (path == nullptr)
        return false;
    // Read here, not by the parser, so that the text is checked before it is parsed: only a
    // regular file within its kind's bound, never a device's, a pipe's or a sparse file's bytes.
    std::string text;
    if (!System::ReadOutsideFile(path, kind, text))
        return false;
    mLoadError = "";
    return ParseChecked(text.c_str(), text.size());
}

bool CXmlDataObject::SaveFile(const char* path) const
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return false;
    const bool written = SaveFile(file);
    return std::fclose(file) == 0 && written;
}

bool CXmlDataObject::SaveFile(std::FILE* file) const
{
    if (file == nullptr)
        return false;
    CRoundTripPrinter printer(file, false);
    mDocument->Print(&printer);
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}

bool CXmlDataObject::Print(char*& out) const
{
    CRoundTripPrinter printer(nullptr, true);
    mDocument->Print(&printer);
    const int size = printer.CStrSize(); // includes the terminating NUL
    out = new char[size > 0 ? size : 1];
    if (size > 0)
        std::memcpy(out, printer.CStr(), static_cast<std::size_t>(size));
    else
        out[0] = '\0';
    return true;
}

} // namespace Velmor::Serialization
