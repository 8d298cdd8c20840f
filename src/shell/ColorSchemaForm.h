// The colour schema editor ("Színséma adatai") as the property dialogs reach it. Until the editor
// itself is built, a list of the schemas stands in: the row chosen becomes the current row of
// ColorSchemaT when it closes with "OKÉ"; the schemas themselves are not edited here.
#pragma once

#include <QDialog>

class QTableView;

namespace tarvindo {

class TDataSet;

class TColorSchemaForm : public QDialog {
  Q_OBJECT

 public:
  // 'schemas': ColorSchemaT; its current row is shown chosen.
  TColorSchemaForm(TDataSet &schemas, QWidget *parent);

  QTableView *Grid;
};

} // namespace tarvindo
