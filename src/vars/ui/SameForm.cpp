/*
 * Shows the variables that share one address in a window that stays open beside the others, and
 * lets them be edited there. LoadAddress remembers an address and Reload fills SameT, a table of
 * copies, by querying ValuesSets for it. An edit in the grid posts to SameT, whose BeforePost hook
 * first makes the same change in ValuesSetsT and blocks the post if that fails. The buttons call
 * functions set from outside, and modifying or deleting is followed by a Reload.
 */
#include "SameForm.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "FormPlacement.h"
#include "MessageBoxes.h"
#include "Schema.h"
#include "ValuesGrid.h"
#include "VarChoices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The order matters: the delegates in the constructor are set by position, counted from 0, so
// TypeI is 3, FCode 4, Scale 7 and SaveFlag 8. A column inserted before these shifts the numbers.
const char *const kSameColumns[] = {"PlcID",  "Block",      "ValueName",  "TypeI",    "FCode",
                                    "WordNo", "BitNo",      "Scale",      "SaveFlag", "LongName",
                                    "ID",     "Expression", "WriteToPlc", "LifeSign"};

// The variable table's columns, the ID a plain integer: the rows are copies, keyed on the variable.
TTableDef SameTDef(TDm &dm) {
  TTableDef def = dm.DataSet(QStringLiteral("ValuesSetsT")).TableDef();
  def.name = QStringLiteral("SameT");
  QVector<TFieldDef> fields;
  for (TFieldDef f : def.fields) {
    // Only stored fields are kept; the others have no column of their own to copy.
    if (f.kind != TFieldKind::Data)
      continue;
    // An auto-increment field would number the copies itself. As a plain integer, the copy of
    // variable 57 keeps ID 57, by which BeforePost finds the variable again.
    if (f.type == TFieldType::AutoInc)
      f.type = TFieldType::Integer;
    fields.append(f);
  }
  def.fields = fields;
  def.indexes.clear();
  return def;
}

} // namespace

TSameForm::TSameForm(TDm &dm, QWidget *parent)
    : QDialog(parent), SameT(SameTDef(dm)), ShowMessage(ShowMessageBox), dm(dm) {
  setObjectName(QStringLiteral("SameForm"));
  setWindowTitle(QStringLiteral("Egyező címek"));
  // Closing destroys the window, so a pointer kept to it elsewhere does not outlive the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(false);
  SameT.Open();
  // The variable takes the row first, so that its rules judge the change before the window shows it.
  SameT.BeforePost = [this](TDataSet &row) {
    TDataSet &vs = this->dm.DataSet(QStringLiteral("ValuesSetsT"));
    // The variable may have been deleted since the rows were copied; the exception then stops the
    // post of the copy too.
    if (!vs.Locate(QStringLiteral("ID"), row.FieldByName("ID").AsVariant()))
      throw EDatabaseError(QStringLiteral("A változó már nincs meg."));
    vs.Edit();
    try {
      CopyRecordFields(vs, row);
      vs.Post();
    } catch (...) {
      // Cancel takes ValuesSetsT out of its edit state, and the rethrow keeps SameT from accepting
      // a change the variable refused.
      vs.Cancel();
      throw;
    }
  };
  auto *layout = new QVBoxLayout(this);
  model = new TDataSetModel(&SameT, this);
  QStringList columns;
  for (const char *c : kSameColumns)
    columns << QString::fromLatin1(c);
  model->SetColumns(columns);
  if (dm.HasDataSet(QStringLiteral("PlcT")))
    model->SetDisplayLookup(QStringLiteral("PlcID"), &dm.DataSet(QStringLiteral("PlcT")),
                            QStringLiteral("ID"), QStringLiteral("Name"));
  // The cells show a name while the row keeps the code. The lookup of PlcT above is set only if
  // that table exists; these three tables are expected to be there.
  model->SetDisplayLookup(QStringLiteral("TypeI"), &dm.DataSet(QStringLiteral("ValueTypeT")),
                          QStringLiteral("ID"), QStringLiteral("ValueType"));
  model->SetDisplayLookup(QStringLiteral("FCode"), &dm.DataSet(QStringLiteral("FCodeT")),
                          QStringLiteral("FCode"), QStringLiteral("Name"));
  model->SetDisplayLookup(QStringLiteral("SaveFlag"), &dm.DataSet(QStringLiteral("SaveFlagT")),
                          QStringLiteral("SaveFlag"), QStringLiteral("SaveFlagStr"));
  connect(model, &TDataSetModel::EditFailed, this, [this](const QString &text) {
    if (ShowMessage)
      ShowMessage(text);
  });
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("SameGrid"));
  Grid->setModel(model);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A view does not take ownership of its delegates, so the grid is passed as their parent to have
  // them deleted with it.
  Grid->setItemDelegate(new TValueCellDelegate({}, false, Grid));
  Grid->setItemDelegateForColumn(3, new TValueCellDelegate(ValueTypeChoices(dm), false, Grid));
  Grid->setItemDelegateForColumn(4, new TValueCellDelegate(FCodeChoices(dm), false, Grid));
  std::vector<TChoice> scales;
  for (const char *s : {"1", "0.1", "0.01", "0.001", "0.0001", "10", "100", "1000", "10000"})
    scales.push_back({QString::fromLatin1(s), QString::fromLatin1(s)});
  Grid->setItemDelegateForColumn(7, new TValueCellDelegate(scales, true, Grid));
  Grid->setItemDelegateForColumn(8, new TValueCellDelegate(SaveFlagChoices(dm), false, Grid));
  layout->addWidget(Grid, 1);
  auto *buttons = new QHBoxLayout;
  const auto button = [&](const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then
    // trigger one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  ModifyBtn = button("ModifyBtn", QStringLiteral("Módosít"));
  DeleteBtn = button("DeleteBtn", QStringLiteral("Töröl"));
  SearchOnBtn = button("SearchOnBtn", QStringLiteral("Tovább keres..."));
  CloseBtn = button("CloseBtn", QStringLiteral("Bezár"));
  layout->addLayout(buttons);
  connect(ModifyBtn, &QPushButton::clicked, this, [this] {
    if (Modify)
      Modify();
    // The rows are copies, so the outside change becomes visible only after the query is run
    // again.
    Reload();
  });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    if (Delete)
      Delete();
    Reload();
  });
  connect(SearchOnBtn, &QPushButton::clicked, this, [this] {
    if (SearchOn)
      SearchOn();
  });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
  // The object name is the key under which the placement is stored, so it has to be set by now.
  // The column widths also need the model in place, since without it the grid has no columns.
  TFormPlacement(objectName()).Restore(this);
  RestoreColumnWidths(Grid, objectName());
}

// The grid is a child widget, deleted only after this body has run, so its column widths can still
// be read here.
TSameForm::~TSameForm() {
  TFormPlacement(objectName()).Save(this);
  SaveColumnWidths(Grid, objectName());
}

void TSameForm::LoadAddress(const TVarAddress &found) {
  // Kept as a member so that Reload can repeat the search after a change.
  address = found;
  Reload();
}

void TSameForm::Reload() {
  Guarded(
      [this] {
        // For these two types the bit number is part of the address. With TypeI 1, WordNo 100 and
        // BitNo 3, a row at bit 4 of the same word is left out; with other types, bits are ignored
        // and the whole word matches.
        const bool bit = address.TypeI == 1 || address.TypeI == 11;
        QString sql = QStringLiteral("SELECT * FROM ValuesSets WHERE WordNo = ? AND PlcID = ? AND FCode = ?");
        // The values are bound by position, so their order must follow the question marks in the
        // query, with BitNo last.
        QVariantList params{address.WordNo, address.PlcID, address.FCode};
        if (bit) {
          sql += QStringLiteral(" AND BitNo = ?");
          params << address.BitNo;
        }
        sql += QStringLiteral(" ORDER BY ID");
        QSqlQuery q = dm.Connection.Exec(sql, params);
        const auto before = SameT.BeforePost;
        // With the hook in place, each Post below would write the freshly read row back into its
        // variable.
        SameT.BeforePost = nullptr;
        SameT.EmptyTable();
        while (q.next()) {
          SameT.Append();
          const QSqlRecord rec = q.record();
          // Fields are matched by name, and a column of the query that SameT lacks is skipped.
          for (int i = 0; i < rec.count(); ++i)
            if (TField *f = SameT.FindField(rec.fieldName(i)))
              f->SetValue(rec.value(i));
          SameT.Post();
        }
        SameT.BeforePost = before;
        SameT.First();
      },
      ShowMessage);
}

void TSameForm::keyPressEvent(QKeyEvent *e) {
  // Without a Help function, F1 goes on to the dialog like any other key.
  if (e->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("egyezőváltozócímekkeresése"));
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
