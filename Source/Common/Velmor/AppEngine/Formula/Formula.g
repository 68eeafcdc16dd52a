// The formula language of model and skin files: arithmetic, comparisons, logic, calls of named
// functions and names of values. Whoever walks the tree switches on the token types, so their
// numbers come from FormulaTokenTypes.tokens (the tool would otherwise number them
// alphabetically) and EFormulaTokenType.h repeats them. Where two lexer rules match the same
// text, the earlier one wins: the keywords come before IDENT.
grammar Formula;

options {
    language = C;
    output = AST;
    ASTLabelType = pANTLR3_BASE_TREE;
    tokenVocab = FormulaTokenTypes;
}

tokens {
    PARAM;
    NEGATE;
}

// Errors are counted by the recognizers and read by the caller; a plug-in shares its host's
// process, so nothing is printed. The parser's constructor comes before its members, hence one
// function for both, declared where the parser uses it.
@lexer::members {
void FormulaSilentError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames)
{
    (void)recognizer;
    (void)tokenNames;
}
}

@lexer::apifuncs {
    ctx->pLexer->rec->displayRecognitionError = FormulaSilentError;
}

@parser::apifuncs {
    void FormulaSilentError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames);
    ctx->pParser->rec->displayRecognitionError = FormulaSilentError;
}

formula
    : logicalExpression EOF!
    ;

logicalExpression
    : andExpression (OR^ andExpression)*
    ;

andExpression
    : equalityExpression (AND^ equalityExpression)*
    ;

equalityExpression
    : relationalExpression ((EQUALS | NOTEQUALS)^ relationalExpression)*
    ;

relationalExpression
    : additiveExpression ((LTH | LTEQ | GT | GTEQ)^ additiveExpression)*
    ;

additiveExpression
    : multiplicativeExpression ((PLUS | MINUS)^ multiplicativeExpression)*
    ;

multiplicativeExpression
    : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
    ;

// Left-associative like every other level: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2.
powerExpression
    : unaryExpression (POW^ unaryExpression)*
    ;

// One prefix operator at most, and it binds tighter than power: -2 ^ 2 is (-2) ^ 2.
unaryExpression
    : primaryExpression
    | NOT^ primaryExpression
    | MINUS primaryExpression -> ^(NEGATE primaryExpression)
    ;

primaryExpression
    : '('! logicalExpression ')'!
    | value
    ;

value
    : INTEGER
    | FLOAT
    | STRING
    | DATETIME
    | BOOLEAN
    | functionCall
    | parameter
    ;

parameter
    : IDENT -> ^(PARAM IDENT)
    ;

functionCall
    : IDENT '(' (logicalExpression (',' logicalExpression)*)? ')' -> ^(IDENT logicalExpression*)
    ;

STRING
    : '\'' (EscapeSequence | ~('\u0000'..'\u001f' | '\'' | '\\'))* '\''
    ;

OR          : '||' | 'or';
AND         : '&&' | 'and';
EQUALS      : '==' | '=';
NOTEQUALS   : '!=' | '<>';
LTH         : '<';
LTEQ        : '<=';
GT          : '>';
GTEQ        : '>=';
PLUS        : '+';
MINUS       : '-';
MULT        : '*';
DIV         : '/';
MOD         : '%';
POW         : '^';
NOT         : '!' | 'not';

INTEGER
    : ('0'..'9')+
    ;

FLOAT
    : ('0'..'9')* '.' ('0'..'9')+
    ;

DATETIME
    : '#' (~'#')* '#'
    ;

BOOLEAN
    : 'true'
    | 'false'
    ;

IDENT
    : ('a'..'z' | 'A'..'Z' | '_' | '$') ('a'..'z' | 'A'..'Z' | '_' | '$' | '0'..'9' | '.' | '[' | ']')*
    ;

fragment EscapeSequence
    : '\\' ('\'' | '\\' | 'n' | 'r' | 't' | UnicodeEscape)
    ;

fragment UnicodeEscape
    : 'u' HexDigit HexDigit HexDigit HexDigit
    ;

fragment HexDigit
    : '0'..'9' | 'a'..'f' | 'A'..'F'
    ;

WS
    : (' ' | '\t' | '\n' | '\r' | '\u000C') { $channel = HIDDEN; }
    ;

// The punctuation the parser rules write as literals; named here because the token types come
// from FormulaTokenTypes.tokens.
T__31 : '(';
T__32 : ')';
T__33 : ',';
