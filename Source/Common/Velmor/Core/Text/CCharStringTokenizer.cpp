/*
 * Walks the pieces of a borrowed string by index and holds one token at a time in mToken. First
 * and Last set the direction and take the first step; Next and Previous go on through StepForward
 * and StepBackward until one finds no text left and calls Finish. mPosition is the boundary the
 * walk has reached: the end of the current token going forwards, the separator before it (or -1)
 * going backwards.
 */
#include "Velmor/Core/Text/CCharStringTokenizer.h"

namespace Velmor::Core
{

CCharStringTokenizer::CCharStringTokenizer(const CCharString& source, char separator) noexcept
    : mSource(&source), mSeparator(separator)
{
}

void CCharStringTokenizer::First()
{
    const int length = mSource->GetLength();
    if (length == 0)
    {
        Finish();
        return;
    }
    mDirection = 1;
    mDone = false;
    mToken.Clear(false);
    mPosition = 0;
    if (mSource->GetString()[0] == mSeparator)
    {
        SetToken(0, 0);
        return;
    }
    mPosition = -1;
    StepForward();
}

void CCharStringTokenizer::Next()
{
    if (mDirection == 0)
    {
        // Finished stays finished; a walk that was never started starts at the first token.
        if (!mDone)
            First();
        return;
    }
    if (mDirection == -1)
    {
        // After a backward walk mPosition lies before the current token, so the first step only
        // yields that token again and the second moves on: in "a,b,c" at b, mPosition goes 1, 3,
        // 5.
        mDirection = 1;
        StepForward();
        if (mDone)
            return;
    }
    StepForward();
}

void CCharStringTokenizer::Last()
{
    const int length = mSource->GetLength();
    if (length == 0)
    {
        Finish();
        return;
    }
    mDirection = -1;
    mDone = false;
    mPosition = length;
    StepBackward();
}

void CCharStringTokenizer::Previous()
{
    if (mDirection == 0)
    {
        if (!mDone)
            Last();
        return;
    }
    if (mDirection == 1)
    {
        mDirection = -1;
        StepBackward();
        if (mDone)
            return;
    }
    StepBackward();
}

void CCharStringTokenizer::Finish()
{
    mToken.Clear(false);
    mDone = true;
    mDirection = 0;
    mPosition = mSource->GetLength() + 1;
}

void CCharStringTokenizer::StepForward()
{
    const int length = mSource->GetLength();
    if (mPosition >= length)
    {
        Finish();
        return;
    }
    const int start = mPosition + 1;
    int end = mSource->FindChar(mSeparator, start);
    if (end < 0)
        end = length;
    mPosition = end;
    SetToken(start, end);
}

void CCharStringTokenizer::StepBackward()
{
    if (mPosition < 0)
    {
        Finish();
        return;
    }
    const int last = mPosition - 1;
    // With a separator at index 0, last is -1, which FindLastChar would take as a search from the
    // end.
    const int found = mPosition > 0 ? mSource->FindLastChar(mSeparator, last) : -1;
    mPosition = found;
    SetToken(found + 1, last + 1);
}

void CCharStringTokenizer::SetToken(int first, int end)
{
    mToken.Clear(false);
    mToken.AppendChars(mSource->GetString() + first, end > first ? end - first : 0, false);
}

} // namespace Velmor::Core
