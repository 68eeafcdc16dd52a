/*
 * Creates and destroys the document where XMLDocument is a complete type, which std::unique_ptr
 * needs for deletion.
 */
#include "Velmor/Serialization/Documents/CXmlDocHolder.h"

#include <tinyxml2.h>

namespace Velmor::Serialization
{

CXmlDocHolder::CXmlDocHolder() : mDocument(std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE))
{
}

CXmlDocHolder::~CXmlDocHolder() = default;

} // namespace Velmor::Serialization
