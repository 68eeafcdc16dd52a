/*
 * Pulls tokens one by one from the generated ANTLR lexer until the end of the text and copies each
 * into a plain token, so the result doesn't depend on the lexer once that is freed. Failing to set
 * up the input or the lexer is answered as one error with no tokens added.
 */
#include "Velmor/AppEngine/Formula/CFormulaLexer.h"

#include <cstring>
#include <limits>

#include "FormulaLexer.h"

namespace Velmor::AppEngine::Formula
{
namespace
{
std::string TokenText(pANTLR3_COMMON_TOKEN token)
{
    pANTLR3_STRING text = token->getText(token);
    if (text == nullptr || text->chars == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(text->chars), text->len);
}
} // namespace

int CFormulaLexer::Tokenize(const char* text, std::vector<CFormulaToken>& tokens, bool withHidden)
{
    if (text == nullptr)
        return 0;
    // The stream takes a 32-bit size. Without the check below, a length of 4294967301 would be cut
    // to 5 and only the start would be read.
    const std::size_t length = std::strlen(text);
    if (length > std::numeric_limits<ANTLR3_UINT32>::max())
        return 1;

    auto* bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
    pANTLR3_INPUT_STREAM input =
        antlr3StringStreamNew(bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), bytes);
    if (input == nullptr)
        return 1;
    pFormulaLexer lexer = FormulaLexerNew(input);
    if (lexer == nullptr)
    {
        input->close(input);
        return 1;
    }

    pANTLR3_TOKEN_SOURCE source = TOKENSOURCE(lexer);
    for (;;)
    {
        pANTLR3_COMMON_TOKEN token = source->nextToken(source);
        if (token == nullptr || token->getType(token) == ANTLR3_TOKEN_EOF)
            break;
        // Skipped before a token is appended, so hidden ones leave no gap in the result.
        const bool hidden = token->getChannel(token) == HIDDEN;
        if (hidden && !withHidden)
            continue;
        CFormulaToken& out = tokens.emplace_back();
        out.type = static_cast<EFormulaTokenType>(static_cast<int>(token->getType(token)));
        out.text = TokenText(token);
        out.hidden = hidden;
        out.line = static_cast<int>(token->getLine(token));
        out.column = static_cast<int>(token->getCharPositionInLine(token));
    }
    // The count lives inside the lexer, so it must be read before the lexer is freed.
    const int errors = static_cast<int>(lexer->pLexer->rec->state->errorCount);
    lexer->free(lexer);
    input->close(input);
    return errors;
}
} // namespace Velmor::AppEngine::Formula
