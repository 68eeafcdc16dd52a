#pragma once

#include "Velmor/Serialization/ISerializable.h"

namespace Velmor::AppEngine
{
class IParsedTemplate;

/** Templates by name. */
class IParsedTemplatesMap : public virtual Serialization::ISerializable
{
public:
    /** Null when absent; the map keeps the template. */
    virtual IParsedTemplate* Find(const char* name) const = 0;
    /** Removes the entry and hands the template to the caller; null when absent. */
    virtual IParsedTemplate* Detach(const char* name) = 0;
};
} // namespace Velmor::AppEngine
