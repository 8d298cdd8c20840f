// The block paste form (TBlockPaste) as the map block loader calls it: shown modally while the
// block connection is open on the working copy of a block file, it may rename and re-address the
// block's variables and edit its event conditions before the objects are pasted.
#pragma once

#include "DataSet.h"

#include <QList>
#include <QVariantMap>

class QWidget;

namespace tarvindo {

// How the form was closed: "OKÉ" (the objects' expressions follow the new names and the variables
// join the project), "Új változók nélkül" (the objects without new variables) or "Mégse".
enum class TBlockPasteResult { Ok, WithoutVariables, Cancel };

struct TBlockPasteOutcome {
  TBlockPasteResult Result = TBlockPasteResult::Cancel;
  // "Események betöltése".
  bool WithEventExpression = true;
  // The event conditions as the form leaves them, one map of columns per condition.
  QList<QVariantMap> EventExp;
};

class IBlockPaste {
 public:
  virtual ~IBlockPaste() = default;
  // 'blockValues', 'blockExpression' and 'clipboard' are the working copy's tables, open.
  virtual TBlockPasteOutcome Execute(TDataSet &blockValues, TDataSet &blockExpression, TDataSet &clipboard,
                                     QWidget *parent) = 0;
};

// Until the form is built: OK, with the block's variables and event conditions unchanged (the
// conditions as the file holds them; no variable is renamed, moved or added to the project).
class TBlockPasteStandIn : public IBlockPaste {
 public:
  TBlockPasteOutcome Execute(TDataSet &, TDataSet &blockExpression, TDataSet &, QWidget *) override {
    TBlockPasteOutcome outcome;
    outcome.Result = TBlockPasteResult::Ok;
    if (!blockExpression.Active())
      return outcome;
    for (blockExpression.First(); !blockExpression.Eof(); blockExpression.Next()) {
      QVariantMap row;
      for (int i = 0; i < blockExpression.FieldCount(); ++i)
        row.insert(blockExpression.Fields(i).FieldName(), blockExpression.Fields(i).AsVariant());
      outcome.EventExp.append(row);
    }
    return outcome;
  }
};

} // namespace tarvindo
