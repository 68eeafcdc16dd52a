#pragma once

namespace Velmor::AppEngine
{
/** One replay of recorded markup with its parameters. */
class IParsedTemplateInstance
{
public:
    /** Replays elements into the handler; true when the end is reached, false when the replay
        stopped at the inner-content marker (call again to replay the rest). */
    virtual bool Play() = 0;
    /** A new[] copy of the text with the parameters substituted between '$' delimiters. */
    virtual void SubstituteParameters(const char* text, char** result) = 0;
    /** Whether an element was left out because a substituted value grew beyond the limit. */
    virtual bool HasSkippedElements() const = 0;
    virtual ~IParsedTemplateInstance() = default;
};
} // namespace Velmor::AppEngine
