// Forms: the data-module handlers of the form definitions (UrLapT) and their items (UrLapListT),
// the schedule copy UrlapTimeT kept in step with them, and the data and filter table of one form.
#pragma once

#include "Dm.h"

#include <QPair>
#include <QVector>

#include <functional>
#include <memory>

namespace tarvindo {

// UrlapList.FieldType; any other value is a String item.
enum TUrlapFieldType { uftBit = 1, uftInteger = 2, uftFloat = 3, uftDateTime = 4, uftString = 5 };

// What a report template reads: the dataset under its user name ("frxUrlapTableT"), and the name a
// template uses for each offered field (field name, alias) in field order; a field left out of the
// list is not offered.
struct TReportDataLink {
  explicit TReportDataLink(QString userName) : userName(std::move(userName)) {}
  QString userName;
  TDataSet *dataSet = nullptr;
  QVector<QPair<QString, QString>> aliases;
  void Detach() {
    dataSet = nullptr;
    aliases.clear();
  }
  // The alias of 'field'; empty when it is not offered.
  QString AliasOf(const QString &field) const;
};

// The data table of the form 'id' (given as text): "Urlap" + id.
QString UrlapTableName(const QString &id);

// The column of one item, "UrlapList" + 'itemId', typed by 'fieldType' (a text of 'fieldSize'
// characters, 20 for 0, shown at most 30 wide), titled 'header'.
TFieldDef UrlapItemField(int itemId, int fieldType, int fieldSize, const QString &header);

// The items of the form 'urlapId' in 'urlapListT' (a detail of the form table or the whole item
// table) in their FIndex order, ties by ID.
struct TUrlapItem {
  int id = 0;
  QVariant varId;
  int fieldType = uftFloat;
  int fieldSize = 0;
  int filter = 0;
  int findex = 0;
  QString header;
};
QVector<TUrlapItem> UrlapItems(TDataSet &urlapListT, int urlapId);

// The field lists of the data table and the filter table of a form, with their report aliases.
TTableDef UrlapDataDef(int urlapId, const QVector<TUrlapItem> &items, bool acknowledge,
                       QVector<QPair<QString, QString>> *aliases = nullptr);
TTableDef UrlapFilterTableDef(int urlapId, const QVector<TUrlapItem> &items,
                              QVector<QPair<QString, QString>> *aliases = nullptr);

// The three report datasets of a form report: the form row, the data rows and the filter row.
struct TUrlapReportLinks {
  TReportDataLink form{QStringLiteral("frxUrlapT")};
  TReportDataLink table{QStringLiteral("frxUrlapTableT")};
  TReportDataLink filter{QStringLiteral("frxUrlapFilterT")};
};

// Builds the data table 'tableT' and the filter table 'filterT' of the form 'urlapId' on the data
// store (a second build replaces both objects), brings the database tables up to date, opens the
// filter table (its failure ignored) and binds 'links' to 'urlapT', the data table and the filter
// table. 'urlapT' is opened and moved to the form. A failure ends the build, is reported as
// "Űrlap táblázat hiba: " + message and gives false; what was built stays.
bool MakeUrlapTable(TDm &dm, int urlapId, TDataSet &urlapT, TDataSet &urlapListT,
                    std::unique_ptr<TSqlTable> &tableT, std::unique_ptr<TSqlTable> &filterT,
                    TUrlapReportLinks &links);

// The statement of a form window's rows: every column of the data table 'tableName', one condition
// per filled field of the filter row 'filter' after its ID (a field ending "_Start_" bounds its
// column from below, one ending "_End_" from above, both included, suffixes told without regard to
// case; any other asks for equality), each value bound as a parameter of its field's type; never a
// voided row; newest first when 'lastUp', otherwise by ID.
struct TUrlapQuery {
  QString sql;
  QVector<QPair<QString, QVariant>> params;
};
TUrlapQuery UrlapFilterQuery(const QString &tableName, TDataSet &filter, bool lastUp, TSqlDialect dialect);

// UrlapTimeT, the copy of UrLapT that the form scheduler walks, kept in step: rebuilt when UrLapT
// opens (UrLapT back on its first row), closed when it closes, a posted row copied in by its ID
// (appended when missing), a deleted row's copy deleted.
void UrLapTAfterOpen(TDm &dm, TDataSet &urlap);
void UrLapTAfterPost(TDm &dm, TDataSet &urlap);
void UrLapTBeforeDelete(TDm &dm, TDataSet &urlap);
// A new form: saved daily at 08:00, filtered 31 days back, sent by e-mail as pdf.
void UrLapTAfterInsert(TDataSet &urlap);
// A changed VarID of the item being edited or inserted: Question and Header become the variable's
// long name (its ValueName when that is empty), FieldType follows its type (Bit 1, String 5, a
// scaled number 3 (Float), an unscaled one 2). Unknown variables and failing assignments change
// nothing.
void UrlapListVarChange(TDm &dm, TDataSet &list);
// Attaches the handlers above to UrLapT and UrLapListT (defaults, FIndex numbering, the form's ID,
// and the variable change applied when the row is posted with a VarID other than it had).
void AttachUrlapHandlers(TDm &dm);

} // namespace tarvindo
