/*
 * Turns the item rows of a form into table definitions, a query and event handlers. UrlapItems
 * reads and orders the items, UrlapDataDef and UrlapFilterTableDef derive columns and report
 * aliases from them, and MakeUrlapTable runs this chain, creates both tables and fills the report
 * links last. The column names are a contract between the parts: UrlapFilterQuery cuts the range
 * suffixes off a filter column to find its data column. AttachUrlapHandlers wires the remaining
 * functions to the datasets, with one shared state that carries values from the start of an item's
 * editing to its post.
 */
#include "DmUrlap.h"

#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MemTable.h"
#include "Schema.h"

#include <algorithm>

namespace tarvindo {

namespace {

// Data and filter columns both start with this prefix plus the item ID, so item 7 is stored as
// UrlapList7. Changing it would detach existing columns from their items.
const QString kItemPrefix = QStringLiteral("UrlapList");

TFieldDef Make(const QString &name, TFieldType type, const QString &label, bool visible = true) {
  TFieldDef f = TFieldDef::Make(name, type);
  f.label = label;
  f.visible = visible;
  return f;
}

TFieldDef Renamed(TFieldDef f, const QString &name, const QString &label) {
  f.name = name;
  f.label = label;
  return f;
}

// A field that is absent and a field that is null both give the fallback, so callers need not tell
// them apart.
int IntOf(TDataSet &d, const char *field, int fallback) {
  TField *f = d.FindField(field);
  return f && !f->IsNull() ? f->AsInteger() : fallback;
}

} // namespace

QString TReportDataLink::AliasOf(const QString &field) const {
  // The field name is matched without regard to case, and the first match in list order wins.
  for (const auto &[name, alias] : aliases)
    if (name.compare(field, Qt::CaseInsensitive) == 0)
      return alias;
  return QString();
}

QString UrlapTableName(const QString &id) {
  return QStringLiteral("Urlap") + id;
}

TFieldDef UrlapItemField(int itemId, int fieldType, int fieldSize, const QString &header) {
  const QString name = kItemPrefix + QString::number(itemId);
  switch (fieldType) {
  case uftBit:
    return Make(name, TFieldType::Boolean, header);
  case uftInteger:
    return Make(name, TFieldType::Integer, header);
  case uftFloat:
    return Make(name, TFieldType::Float, header);
  case uftDateTime: {
    TFieldDef f = Make(name, TFieldType::DateTime, header);
    f.tag = 1; // date and time, not a date alone
    return f;
  }
  // Types without a case of their own land here too and become text. A size of 50 gives a 50
  // character column shown 30 wide; a size of 0 or less gives 20 for both.
  default: {
    TFieldDef f = Make(name, TFieldType::String, header);
    f.size = fieldSize > 0 ? fieldSize : 20;
    f.displayWidth = std::min(f.size, 30);
    return f;
  }
  }
}

QVector<TUrlapItem> UrlapItems(TDataSet &urlapListT, int urlapId) {
  QVector<TUrlapItem> items;
  if (!urlapListT.Active())
    urlapListT.Open();
  // Records are read by column position, so the index of the owner field is looked up once before
  // the loop.
  const int owner = urlapListT.FieldByName("UrlapID").Index();
  TRecord rec;
  // Read as the views read, so that the current row and a pending edit stay as they are.
  for (int row = 0, n = urlapListT.VisibleRowCount(); row < n; ++row) {
    if (!urlapListT.VisibleRow(row, rec) || rec.value(owner).toInt() != urlapId)
      continue;
    // Reads from the fetched record and not through the field objects, which would give the values
    // of the current row.
    const auto value = [&](const char *field) { return rec.value(urlapListT.FieldByName(field).Index()); };
    TUrlapItem item;
    item.id = value("ID").toInt();
    item.varId = value("VarID");
    // A null type is read as text here, although a default-built TUrlapItem starts as Float.
    item.fieldType = value("FieldType").isNull() ? uftString : value("FieldType").toInt();
    item.fieldSize = value("FieldSize").toInt();
    item.filter = value("Filter").toInt();
    item.findex = value("FIndex").toInt();
    item.header = value("Header").toString();
    items.append(item);
  }
  // Items (FIndex 2, ID 5), (1, 9) and (2, 3) come out with the IDs 9, 3, 5. Comparing the IDs on
  // a tie keeps the order independent of the order in which the rows were read.
  std::stable_sort(items.begin(), items.end(), [](const TUrlapItem &a, const TUrlapItem &b) {
    return a.findex != b.findex ? a.findex < b.findex : a.id < b.id;
  });
  return items;
}

TTableDef UrlapDataDef(int urlapId, const QVector<TUrlapItem> &items, bool acknowledge,
                       QVector<QPair<QString, QString>> *aliases) {
  QVector<TFieldDef> itemFields;
  for (const TUrlapItem &item : items)
    itemFields.append(UrlapItemField(item.id, item.fieldType, item.fieldSize, item.header));
  TTableDef def = TDm::UrlapTableDef(urlapId, itemFields, acknowledge);
  QVector<QPair<QString, QString>> names;
  // Visibility and aliases are decided separately: ID, UserID, Created and Modified are hidden yet
  // still offered to reports, while Rontott is both hidden and left out.
  for (TFieldDef &f : def.fields) {
    const QString &n = f.name;
    if (n == QLatin1String("ID") || n == QLatin1String("UserID") || n == QLatin1String("Created") ||
        n == QLatin1String("Modified") || n == QLatin1String("Rontott"))
      f.visible = false;
    // The labels must be set before the alias is taken below, because the alias is the label, or
    // the field name when the label is empty.
    if (n == QLatin1String("Idopont"))
      f.label = QStringLiteral("Időpont");
    else if (n == QLatin1String("Acknowledge"))
      f.label = QStringLiteral("Nyugtázva");
    else if (n == QLatin1String("AckTime"))
      f.label = QStringLiteral("Nyugta idő");
    else if (n == QLatin1String("Created"))
      f.label = QStringLiteral("Létrhozva");
    else if (n == QLatin1String("Modified"))
      f.label = QStringLiteral("Módosítva");
    if (n != QLatin1String("Rontott"))
      names.append({n, f.label.isEmpty() ? n : f.label});
  }
  if (aliases)
    *aliases = names;
  return def;
}

TTableDef UrlapFilterTableDef(int urlapId, const QVector<TUrlapItem> &items,
                              QVector<QPair<QString, QString>> *aliases) {
  QVector<TFieldDef> filterFields;
  for (const TUrlapItem &item : items) {
    const TFieldDef f = UrlapItemField(item.id, item.fieldType, item.fieldSize, item.header);
    // The filter mode decides the number of columns: 1 gives one column for equality, 2 gives a
    // pair for a range, and other values give none.
    if (item.filter == 1) {
      filterFields.append(f);
    } else if (item.filter == 2) {
      // For item 7 with the header Temp this makes UrlapList7_Start_ labelled Start_Temp, and the
      // next line UrlapList7_EnD_ labelled End_Temp. UrlapFilterQuery recognises the suffixes
      // without regard to case, so a new spelling must still match there.
      filterFields.append(Renamed(f, f.name + QStringLiteral("_Start_"), QStringLiteral("Start_") + item.header));
      filterFields.append(Renamed(f, f.name + QStringLiteral("_EnD_"), QStringLiteral("End_") + item.header));
    }
  }
  TTableDef def = TDm::UrlapFilterDef(urlapId, filterFields);
  QVector<QPair<QString, QString>> names;
  for (TFieldDef &f : def.fields) {
    if (f.name == QLatin1String("ID")) {
      f.visible = false;
      names.append({f.name, f.name});
    } else if (f.name == QLatin1String("Idopont_StarT_")) {
      // Here the label and the report alias differ on purpose of use: the label titles the column,
      // the alias is the name a template reads. Item columns use their label for both.
      f.label = QStringLiteral("Start Időpont");
      names.append({f.name, QStringLiteral("Kezdő Idő")});
    } else if (f.name == QLatin1String("Idopont_EnD_")) {
      f.label = QStringLiteral("End Időpont");
      names.append({f.name, QStringLiteral("Vége Idő")});
    } else {
      names.append({f.name, f.label});
    }
  }
  if (aliases)
    *aliases = names;
  return def;
}

bool MakeUrlapTable(TDm &dm, int urlapId, TDataSet &urlapT, TDataSet &urlapListT,
                    std::unique_ptr<TSqlTable> &tableT, std::unique_ptr<TSqlTable> &filterT,
                    TUrlapReportLinks &links) {
  try {
    if (auto *table = qobject_cast<TSqlTable *>(&urlapT))
      OpenTable(*table);
    else if (!urlapT.Active())
      urlapT.Open();
    // The form row is searched only when it is not already current. A missing form throws here,
    // before the old tables are released, so the result of an earlier build stays usable.
    if (urlapT.FieldByName("ID").AsVariant() != QVariant(urlapId) &&
        !urlapT.Locate(QStringLiteral("ID"), urlapId))
      throw EDatabaseError(QStringLiteral("Az űrlap nem található: ") + QString::number(urlapId));

    // A second build starts from fresh table objects: the field lists change with the items.
    for (auto *t : {&tableT, &filterT})
      if (*t) {
        (*t)->Close();
        t->reset();
      }
    // The links hold plain pointers to the table objects just destroyed, so they are emptied
    // before anything else can fail. A build that stops after this point leaves them detached.
    // Clearing also keeps the form aliases appended below from doubling.
    links.form.Detach();
    links.table.Detach();
    links.filter.Detach();

    if (auto *list = qobject_cast<TSqlTable *>(&urlapListT))
      OpenTable(*list);
    const QVector<TUrlapItem> items = UrlapItems(urlapListT, urlapId);
    // Read from the current row, so the form must have been located first.
    const bool acknowledge = urlapT.FieldByName("Acknowledge").AsBoolean();

    // The aliases wait in local lists and reach the links only when both tables have been created.
    QVector<QPair<QString, QString>> tableAliases, filterAliases;
    tableT = std::make_unique<TSqlTable>(UrlapDataDef(urlapId, items, acknowledge, &tableAliases),
                                         &dm.ConnectData, &dm);
    tableT->SetName(QStringLiteral("UrlapTableT"));
    if (!SyncTableStructure(*tableT))
      throw EDatabaseError(QStringLiteral("a(z) ") + tableT->TableName() +
                           QStringLiteral(" tábla szerkezete nem frissíthető"));

    filterT = std::make_unique<TSqlTable>(UrlapFilterTableDef(urlapId, items, &filterAliases),
                                          &dm.ConnectData, &dm);
    filterT->SetName(QStringLiteral("UrlapFilterT"));
    // The window works on without its filter row; OpenTable has reported why.
    OpenTable(*filterT);

    // From here the links point into objects owned by the caller, and they are valid only as long
    // as the two table pointers are not reset.
    links.form.dataSet = &urlapT;
    // Form fields are offered under their own names, so field name and alias are equal.
    for (int i = 0; i < urlapT.FieldCount(); ++i)
      links.form.aliases.append({urlapT.Fields(i).FieldName(), urlapT.Fields(i).FieldName()});
    links.table.dataSet = tableT.get();
    links.table.aliases = tableAliases;
    links.filter.dataSet = filterT.get();
    links.filter.aliases = filterAliases;
    return true;
  } catch (const std::exception &e) {
    WErrorInfo(QStringLiteral("Űrlap táblázat hiba: ") + MessageOf(e));
    return false;
  }
}

TUrlapQuery UrlapFilterQuery(const QString &tableName, TDataSet &filter, bool lastUp, TSqlDialect dialect) {
  TUrlapQuery q;
  QStringList conditions;
  // A closed or empty filter adds no conditions, and the query then returns all rows that are not
  // voided.
  if (filter.Active() && !filter.IsEmpty()) {
    for (int i = 0; i < filter.FieldCount(); ++i) {
      TField &f = filter.Fields(i);
      // Null and empty text mean that the user set no condition. A zero or a false is a value and
      // does filter.
      if (f.FieldKind() != TFieldKind::Data || f.FieldName().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
          f.IsNull() || (f.DataType() == TFieldType::String && f.AsString().isEmpty()))
        continue;
      QString column = f.FieldName();
      QString op = QStringLiteral("=");
      if (column.endsWith(QLatin1String("_Start_"), Qt::CaseInsensitive)) {
        // UrlapList7_Start_ becomes UrlapList7 with >=. The counts 7 and 5 are the lengths of the
        // suffixes and must change with them.
        column.chop(7);
        op = QStringLiteral(">=");
      } else if (column.endsWith(QLatin1String("_End_"), Qt::CaseInsensitive)) {
        column.chop(5);
        op = QStringLiteral("<=");
      }
      // Numbered by the parameters bound so far and not by the field index, so skipped fields
      // leave no gaps: the first filled field is :p0, the next :p1.
      const QString param = QStringLiteral(":p%1").arg(q.params.size());
      conditions.append(QuoteIdent(column, dialect) + QLatin1Char(' ') + op + QLatin1Char(' ') + param);
      q.params.append({param, f.AsVariant()});
    }
  }
  // Added unconditionally, so the WHERE clause has at least this one condition and needs no
  // special case for an empty filter.
  conditions.append(QuoteIdent(QStringLiteral("Rontott"), dialect) + QStringLiteral(" IS NULL"));
  // With a lower bound on item 7 of form 3 and lastUp false, and leaving out the quoting, this
  // reads SELECT * FROM Urlap3 WHERE UrlapList7 >= :p0 AND Rontott IS NULL ORDER BY ID. With
  // lastUp the ID breaks ties between equal times.
  q.sql = QStringLiteral("SELECT * FROM ") + QuoteIdent(tableName, dialect) + QStringLiteral(" WHERE ") +
          conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ") +
          (lastUp ? QuoteIdent(QStringLiteral("Idopont"), dialect) + QStringLiteral(" DESC, ") +
                        QuoteIdent(QStringLiteral("ID"), dialect) + QStringLiteral(" DESC")
                  : QuoteIdent(QStringLiteral("ID"), dialect));
  return q;
}

// ---------------------------------------------------------------- handlers

void UrLapTAfterOpen(TDm &dm, TDataSet &urlap) {
  TDataSet &copy = dm.DataSet(QStringLiteral("UrlapTimeT"));
  copy.Close();
  copy.Open();
  if (auto *mem = qobject_cast<TMemTable *>(&copy))
    mem->EmptyTable();
  // The walk moves the cursor of the form table itself, which is why it is put back on the first
  // row afterwards.
  for (urlap.First(); !urlap.Eof(); urlap.Next()) {
    copy.Append();
    CopyRecordFields(copy, urlap);
    copy.Post();
  }
  urlap.First();
}

void UrLapTAfterPost(TDm &dm, TDataSet &urlap) {
  TDataSet &copy = dm.DataSet(QStringLiteral("UrlapTimeT"));
  if (!copy.Active())
    copy.Open();
  // Locating by ID lets one handler serve both new and edited forms: a known ID is overwritten, an
  // unknown one appended.
  if (copy.Locate(QStringLiteral("ID"), urlap.FieldByName("ID").AsVariant()))
    copy.Edit();
  else
    copy.Append();
  CopyRecordFields(copy, urlap);
  copy.Post();
}

// Runs before the deletion because the ID of the row must still be readable to find its copy.
void UrLapTBeforeDelete(TDm &dm, TDataSet &urlap) {
  TDataSet &copy = dm.DataSet(QStringLiteral("UrlapTimeT"));
  if (copy.Active() && copy.Locate(QStringLiteral("ID"), urlap.FieldByName("ID").AsVariant()))
    copy.Delete();
}

void UrLapTAfterInsert(TDataSet &urlap) {
  urlap.FieldByName("FrequencyOf").SetAsInteger(1);
  // a time of day rests on the day the time editors use
  urlap.FieldByName("Idopont").SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(8, 0)));
  urlap.FieldByName("DefIntervall").SetAsInteger(31);
  urlap.FieldByName("DocFormat").SetAsInteger(0);
}

void UrlapListVarChange(TDm &dm, TDataSet &list) {
  const QVariant varId = list.FieldByName("VarID").AsVariant();
  if (varId.isNull() || !dm.HasDataSet(QStringLiteral("ValuesSetsT")))
    return;
  TDataSet &vars = dm.DataSet(QStringLiteral("ValuesSetsT"));
  if (!vars.Active())
    return;
  const auto lookup = [&](const char *field) {
    return vars.Lookup(QStringLiteral("ID"), {varId}, QString::fromLatin1(field));
  };
  // A null ValueName is taken as the sign of an unknown variable, and nothing is assigned then.
  const QVariant valueName = lookup("ValueName");
  if (valueName.isNull())
    return;
  QString name = lookup("LongName").toString();
  if (name.isEmpty())
    name = valueName.toString();
  const int typeI = lookup("TypeI").toInt();
  const QVariant scale = lookup("Scale");
  // TypeI 1 and 11 give a bit and 10 a text; for the rest the scale decides. A scale of 0.1 or a
  // null scale gives Float, a scale of exactly 1 gives Integer.
  const int fieldType = typeI == 1 || typeI == 11 ? uftBit
                        : typeI == 10             ? uftString
                        : scale.isNull() || scale.toDouble() != 1.0 ? uftFloat
                                                                     : uftInteger;
  for (const auto &[field, value] : {std::pair{"Question", QVariant(name)}, std::pair{"Header", QVariant(name)},
                                     std::pair{"FieldType", QVariant(fieldType)}}) {
    // Each assignment has its own try, so a name too long for Question does not keep Header and
    // FieldType from being set.
    try {
      list.FieldByName(field).SetValue(value);
    } catch (const EDatabaseError &) {
      // a name longer than the column: the user types the text instead
    }
  }
}

void AttachUrlapHandlers(TDm &dm) {
  TDataSet &urlap = dm.DataSet(QStringLiteral("UrLapT"));
  // The handlers keep a reference to the data module, so it must outlive every call of them.
  urlap.AfterOpen = [&dm](TDataSet &u) { UrLapTAfterOpen(dm, u); };
  urlap.AfterClose = [&dm](TDataSet &) { dm.DataSet(QStringLiteral("UrlapTimeT")).Close(); };
  urlap.AfterPost = [&dm](TDataSet &u) { UrLapTAfterPost(dm, u); };
  urlap.BeforeDelete = [&dm](TDataSet &u) { UrLapTBeforeDelete(dm, u); };
  urlap.AfterInsert = [](TDataSet &u) { UrLapTAfterInsert(u); };

  // The values the row had when its editing began: a VarID changed since then brings the
  // variable's texts and type, but not over what the user typed in the same editing.
  struct TItemState {
    int nextIndex = 1;
    QVariant varId, question, header, fieldType;
  };
  // Shared ownership keeps the state alive after this function returns, and lets the insert, edit
  // and post handlers of the item list see the same values.
  auto state = std::make_shared<TItemState>();
  const auto remember = [state](TDataSet &d) {
    state->varId = d.FieldByName("VarID").AsVariant();
    state->question = d.FieldByName("Question").AsVariant();
    state->header = d.FieldByName("Header").AsVariant();
    state->fieldType = d.FieldByName("FieldType").AsVariant();
  };
  // Evaluated at each call, so an item gets the form that is current at that moment and not the
  // one current at attachment.
  const auto currentForm = [&dm] { return dm.DataSet(QStringLiteral("UrLapT")).FieldByName("ID").AsVariant(); };
  TDataSet &list = dm.DataSet(QStringLiteral("UrLapListT"));
  // The number is taken before the insertion, while the last existing row can still be read. A
  // last FIndex of 4 gives 5; an empty list or a null FIndex gives 1.
  list.BeforeInsert = [state](TDataSet &d) {
    d.Last();
    state->nextIndex = d.IsEmpty() ? 1 : IntOf(d, "FIndex", 0) + 1;
  };
  list.AfterInsert = [state, remember, currentForm](TDataSet &d) {
    d.FieldByName("FIndex").SetAsInteger(state->nextIndex);
    d.FieldByName("FieldType").SetAsInteger(uftFloat);
    d.FieldByName("Filter").SetAsInteger(0);
    d.FieldByName("UrlapID").SetValue(currentForm());
    // Remembered after the defaults are set, so the default Float counts as untouched and a chosen
    // variable may replace it at the post.
    remember(d);
  };
  list.AfterEdit = [remember](TDataSet &d) { remember(d); };
  list.BeforePost = [&dm, state, currentForm](TDataSet &d) {
    d.FieldByName("UrlapID").SetValue(currentForm());
    if (d.FieldByName("VarID").AsVariant() == state->varId)
      return;
    // The values are saved first because the variable change overwrites all three fields. If the
    // user picked a variable and typed the header Pump, Question and FieldType follow the variable
    // while Pump is put back.
    const QVariant question = d.FieldByName("Question").AsVariant();
    const QVariant header = d.FieldByName("Header").AsVariant();
    const QVariant fieldType = d.FieldByName("FieldType").AsVariant();
    UrlapListVarChange(dm, d);
    // What the user typed in this editing stays.
    if (question != state->question)
      d.FieldByName("Question").SetValue(question);
    if (header != state->header)
      d.FieldByName("Header").SetValue(header);
    if (fieldType != state->fieldType)
      d.FieldByName("FieldType").SetValue(fieldType);
    // Records that this variable has been applied, so a repeated post in the same editing does not
    // bring its texts in again.
    state->varId = d.FieldByName("VarID").AsVariant();
  };
}

} // namespace tarvindo
