#pragma once

#include "Velmor/Core/Text/CCharString.h"

namespace Velmor::Core
{

/** Walks the pieces of a string between separator characters, forwards (First, Next) or
    backwards (Last, Previous); directions may be mixed. n separators give n + 1 tokens, empty
    ones included; an empty source gives none. The source is borrowed and must outlive the
    tokenizer unchanged. */
class CCharStringTokenizer
{
public:
    CCharStringTokenizer(const CCharString& source, char separator) noexcept;

    void First();
    void Next();
    void Last();
    void Previous();
    bool IsDone() const noexcept { return mDone; }
    /** The current token; empty when done. */
    const CCharString& GetToken() const noexcept { return mToken; }
    CCharString& GetToken() noexcept { return mToken; }
    void Finish();

private:
    void StepForward();
    void StepBackward();
    void SetToken(int first, int end);

    CCharString mToken;
    const CCharString* mSource;
    char mSeparator;
    int mPosition = 0;
    int mDirection = 0;
    bool mDone = false;
};

} // namespace Velmor::Core
