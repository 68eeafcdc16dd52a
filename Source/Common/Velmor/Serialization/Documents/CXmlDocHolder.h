#pragma once

#include <memory>

namespace tinyxml2
{
class XMLDocument;
}

namespace Velmor::Serialization
{

/** Owns one XML document, with entity processing on and white space preserved. */
class CXmlDocHolder
{
public:
    CXmlDocHolder();
    virtual ~CXmlDocHolder();

    CXmlDocHolder(const CXmlDocHolder&) = delete;
    CXmlDocHolder& operator=(const CXmlDocHolder&) = delete;

protected:
    std::unique_ptr<tinyxml2::XMLDocument> mDocument;
};

} // namespace Velmor::Serialization
