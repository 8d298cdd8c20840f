// Text filters of the datasets ("SaveFlag>=0", "AccessDenied<>True", "PcName = 'PC1' and
// Rights < 5"), parsed once into a condition tree that a memory table evaluates per row and a
// SQL table turns into its WHERE clause.
#pragma once

#include "DataSet.h"

#include <QRegularExpression>

#include <memory>
#include <vector>

namespace tarvindo {

enum TFilterOp { foEqual, foNotEqual, foLess, foGreater, foLessEqual, foGreaterEqual, foLike };

// One node of a condition tree. Grammar:
//   Expr -> And { OR And };  And -> Cond { AND Cond };  Cond -> '(' Expr ')' | Field Op Value
//   Op -> = | <> | < | > | <= | >= | LIKE ;  Value -> 'text' | number | TRUE | FALSE | NULL
// A null field passes only '<>' against a non-null value and '= NULL'.
// Texts compare without regard to case, folded as CaseFold.h folds them, on every back end.
struct TFilterNode {
  enum Kind { And, Or, Compare } kind = Compare;
  std::vector<TFilterNode> children;
  int field = -1;
  TFilterOp op = foEqual;
  // The value as written, and converted once to the field's type.
  QVariant value;
  QVariant literal;
  // LIKE: '%' and '*' any run, '_' and '?' one character, without regard to case (CaseFold.h);
  // compiled once.
  QRegularExpression mask;
};

// The condition tree of 'text' over the fields of 'def'; nullptr for a blank text. A text that
// does not parse throws EDatabaseError naming the place ("Hibás szűrő (...)").
std::unique_ptr<TFilterNode> ParseFilter(const QString &text, const TTableDef &def);

// Whether the row 'rec' of a dataset of 'def' passes the condition 'n'.
bool FilterAccepts(const TFilterNode &n, const TTableDef &def, const TRecord &rec);

// The operator as SQL writes it.
QLatin1String FilterOpText(TFilterOp op);

} // namespace tarvindo
