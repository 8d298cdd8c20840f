// Token codes of the formula language's scanner beyond the single-character ones, and the error
// codes (shared by the scanner, the parser and the engine's callers).
#pragma once

namespace tarvindo {

enum TFormulaError {
  ER_Ok,
  ER_ILLEGAL,
  ER_UNKNOWN,
  ER_RIGHT,
  ER_LEFT,
  ER_SYNTAX,
  ER_VARS,
  ER_NOTENOUGH,
  ER_IDENT
};

enum TFormulaToken : int {
  TK_FAIL = 0,
  TK_END = 255,
  TK_NUMBER = 254,
  TK_VAR = 253,
  TK_USERFUNC = 248,
  TK_STRING = 246,
  TK_FUNC = 245,
  TK_CONDITION = 244,
  TK_LOOP = 243,
  TK_ASSIGN = 240,
  TK_TILL = 239,
  TK_SERIES = 238,
  TK_INC = 237,
  TK_DEC = 236,
  TK_IDENT = 235,
  TK_EXTVAR = 231,
  TK_RETURN = 224,
  TK_GLOBAL = 222,
  TK_CONST = 221,
  TK_SUB = 220,
};

} // namespace tarvindo
