/*
 * Fills the dialog table NewValuesT from ValuesSetsT, writes it back as a changed variable or as
 * new ones, generates tables of variables and finds rows that share an address. The two preparing
 * functions copy a row of ValuesSetsT into NewValuesT; the two storing functions read that record
 * and post through ValuesSetsT. Where several rows are written, each goes through PostOrSkip, so a
 * failed row is cancelled and the run goes on. Free names and addresses are looked up row by row,
 * after the rows before have been posted, so these loops depend on that order.
 */
#include "NewValues.h"

#include "AddressNames.h"
#include "DataSet.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "Schema.h"

#include <QSqlQuery>

namespace tarvindo {

namespace {

// Types 1 and 11 are told apart by BitNo as well as by word: the table generator packs 16 of type
// 1 or 32 of type 11 before it moves the address on.
bool IsBitType(int typeI) {
  return typeI == 1 || typeI == 11;
}

// Every UTF-16 unit from 128 up counts as a letter, so accented names pass, and so do both halves
// of a surrogate pair.
bool NameStart(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c.unicode() >= 128;
}

bool NamePart(QChar c) {
  return NameStart(c) || (c >= u'0' && c <= u'9');
}

// The caller picks the value for null, which lets VarAddressOf keep an empty field (-1) apart from
// a stored 0.
int IntOr(TDataSet &d, const char *field, int otherwise) {
  TField &f = d.FieldByName(field);
  return f.IsNull() ? otherwise : f.AsInteger();
}

// Keeps a dataset's views from following each row while many are written.
class TControlsDisabled {
 public:
  explicit TControlsDisabled(TDataSet &d) : d(d) { d.DisableControls(); }
  ~TControlsDisabled() { d.EnableControls(); }
  // A copy would enable the controls a second time for one disabling.
  TControlsDisabled(const TControlsDisabled &) = delete;
  TControlsDisabled &operator=(const TControlsDisabled &) = delete;

 private:
  TDataSet &d;
};

// Posts the row ValuesSetsT is inserting; a refusal cancels it and goes to 'failed' with 'prefix'
// (a refusal of the rules, which showed its own message, as an empty text). Whether it was stored.
bool PostOrSkip(TDataSet &vs, const QString &prefix, const std::function<void(const QString &)> &failed,
                const std::function<void()> &fill) {
  // 'fill' runs inside the try, so a failed name or address search drops the row just as a failed
  // Post does. The caller has to call Append first.
  try {
    fill();
    vs.Post();
    return true;
  } catch (const EAbort &) {
    // The row is cancelled before 'failed' is called, so the callback does not run with a
    // half-written row pending.
    vs.Cancel();
    if (failed)
      failed(QString());
  } catch (const std::exception &e) {
    vs.Cancel();
    if (failed)
      failed(prefix + MessageOf(e));
  }
  return false;
}

} // namespace

void ProposeValueName(const QString &text, QString &block, QString &valueName) {
  // A dot at index 0 counts as no dot: ".Level" becomes the name whole, its dot included.
  const qsizetype dot = text.indexOf(u'.');
  if (dot <= 0) {
    valueName = text;
    return;
  }
  // Both ends move outward from the dot to the nearest unit of 32 or less. In "2 * Tank.Level + 1"
  // the dot is at 8, 'from' stops at 4 and 'to' at 14, which gives "Tank" and "Level". Later dots
  // stay in the name: "A.B.C" gives "A" and "B.C".
  qsizetype from = dot;
  while (from > 0 && text[from - 1].unicode() > 32)
    --from;
  qsizetype to = dot + 1;
  while (to < text.size() && text[to].unicode() > 32)
    ++to;
  block = text.mid(from, dot - from);
  valueName = text.mid(dot + 1, to - dot - 1);
}

std::optional<QString> DialogNameRefusal(const QString &name, const QString &firstText,
                                         const QString &restText) {
  // An empty name is not refused, so a caller that requires one has to check for it.
  if (name.isEmpty())
    return std::nullopt;
  // "2Tank" gets 'firstText', while "Tank-1" passes here and gets 'restText' from the loop.
  if (!NameStart(name[0]))
    return firstText;
  for (qsizetype i = 1; i < name.size(); ++i)
    if (!NamePart(name[i]))
      return restText;
  return std::nullopt;
}

void PrepareNewValue(TDm &dm, const std::optional<QString> &proposal) {
  TMemTable &nv = dm.MemTable(QStringLiteral("NewValuesT"));
  if (nv.State() == TDataSetState::Edit || nv.State() == TDataSetState::Insert)
    nv.Cancel();
  if (!nv.Active())
    nv.Open();
  nv.EmptyTable();
  nv.Append();
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT MAX(ID) AS maxid FROM ValuesSets"));
  // MAX over an empty table still returns one row, holding null, hence the null test. Locate makes
  // the newest variable the current row of ValuesSetsT, which is the row copied next.
  if (q.next() && !q.value(0).isNull() && vs.Locate(QStringLiteral("ID"), q.value(0))) {
    CopyRecordFields(nv, vs);
    nv.FieldByName("LongName").Clear();
    const QString block = vs.FieldByName("Block").AsString();
    nv.FieldByName("Block").SetAsString(block);
    nv.FieldByName("ValueName")
        .SetAsString(NewValueName(dm, block, vs.FieldByName("ValueName").AsString(), false));
    nv.FieldByName("WordNo").SetAsInteger(GetNewAddress(dm, IntOr(nv, "PlcID", 0), IntOr(nv, "FCode", 0)));
  }
  // 'block' starts as the copied one, so the proposal "Level" changes the name only, while
  // "Tank.Level" changes both. The proposed name is taken as written, with no search for a free
  // one, and the address found above stays.
  if (proposal) {
    QString block = nv.FieldByName("Block").AsString();
    QString name;
    ProposeValueName(*proposal, block, name);
    nv.FieldByName("Block").SetAsString(block);
    nv.FieldByName("ValueName").SetAsString(name);
  }
}

void PrepareValueRecord(TDm &dm, bool copy) {
  TMemTable &nv = dm.MemTable(QStringLiteral("NewValuesT"));
  if (nv.State() == TDataSetState::Edit || nv.State() == TDataSetState::Insert)
    nv.Cancel();
  if (!nv.Active())
    nv.Open();
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  nv.Append();
  CopyRecordFields(nv, vs);
  // A variable being changed has to keep its own name and address, because StoreValueChange writes
  // this record back over it.
  if (!copy)
    return;
  const QString longName = vs.FieldByName("LongName").AsString();
  if (longName.isEmpty())
    nv.FieldByName("LongName").Clear();
  else
    nv.FieldByName("LongName").SetAsString(NextLongName(longName));
  const QString block = nv.FieldByName("Block").AsString();
  nv.FieldByName("ValueName")
      .SetAsString(NewValueName(dm, block, nv.FieldByName("ValueName").AsString(), false));
  // Both numbers go into the search as the variable's own position and come out as the free one.
  int wordNo = IntOr(nv, "WordNo", 0);
  int bitNo = IntOr(nv, "BitNo", 0);
  FindFreeAddress(dm, IntOr(nv, "PlcID", 0), IntOr(nv, "FCode", 0), wordNo, bitNo,
                  VarSizeCode(IntOr(nv, "TypeI", 0), IntOr(nv, "VSize", 0)));
  nv.FieldByName("WordNo").SetAsInteger(wordNo);
  nv.FieldByName("BitNo").SetAsInteger(bitNo);
}

void StoreValueChange(TDm &dm, const QVariant &id) {
  TDataSet &nv = dm.DataSet(QStringLiteral("NewValuesT"));
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  // This is checked before Edit, so the throw leaves no pending edit behind.
  if (id.isNull() || !vs.Locate(QStringLiteral("ID"), id))
    throw EDatabaseError(QStringLiteral("A módosított változó már nincs meg (ID %1).").arg(id.toString()));
  vs.Edit();
  // The try covers the copying too, so a field that rejects its value also ends in Cancel. The
  // exception is passed on unchanged, which keeps an EAbort recognisable to the caller.
  try {
    CopyRecordFields(vs, nv);
    vs.Post();
  } catch (...) {
    vs.Cancel();
    throw;
  }
}

int StoreNewValues(TDm &dm, const std::function<void(const QString &text)> &failed) {
  TDataSet &nv = dm.DataSet(QStringLiteral("NewValuesT"));
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  // A null, zero or negative Multi gives one variable.
  const int n = std::max(1, IntOr(nv, "Multi", 1));
  const int plcId = IntOr(nv, "PlcID", 0);
  const int fCode = IntOr(nv, "FCode", 0);
  const int wordNo = IntOr(nv, "WordNo", 0);
  const int bitNo = IntOr(nv, "BitNo", 0);
  const QString block = nv.FieldByName("Block").AsString();
  const QString name = nv.FieldByName("ValueName").AsString();
  const QVariant wrAddr = nv.FieldByName("WrAddr").AsVariant();
  const int size = VarSizeCode(IntOr(nv, "TypeI", 0), IntOr(nv, "VSize", 0));
  int stored = 0;
  for (int i = 1; i <= n; ++i) {
    vs.Append();
    const bool ok = PostOrSkip(vs, QStringLiteral("Hiba új változó mentésekor. "), failed, [&] {
      CopyRecordFields(vs, nv);
      // The first variable takes the dialog's name and address untouched; the searches below are
      // for its copies.
      if (i < 2)
        return;
      vs.FieldByName("ValueName").SetAsString(NewValueName(dm, block, name, false));
      // Each search starts again from the dialog's position and gets further only because the
      // earlier copies are already posted. With word 100 and write address 300 in the dialog, a
      // copy placed at word 103 gets write address 303; a bit copy that stays in word 100 keeps
      // 300.
      int w = wordNo, b = bitNo;
      FindFreeAddress(dm, plcId, fCode, w, b, size);
      vs.FieldByName("WordNo").SetAsInteger(w);
      vs.FieldByName("BitNo").SetAsInteger(b);
      // The write address keeps its distance from the read address. A search of its own would see
      // only the read addresses as used, so every copy would get the same write register (and a
      // bit's would move two bits on for each copy).
      if (!wrAddr.isNull())
        vs.FieldByName("WrAddr").SetAsInteger(wrAddr.toInt() + (w - wordNo));
    });
    if (ok)
      ++stored;
  }
  return stored;
}

int GenerateValueTable(TDm &dm, const TValueTable &table,
                       const std::function<void(const QString &)> &failed) {
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  TControlsDisabled quiet(vs);
  // Without PlcT the flag counts as false, and so does a null result of the lookup.
  const bool mdHalf = dm.HasDataSet(QStringLiteral("PlcT")) &&
                      dm.DataSet(QStringLiteral("PlcT"))
                          .Lookup(QStringLiteral("ID"), {table.PlcID}, QStringLiteral("MDHalf"))
                          .toBool();
  const bool bitSpace = table.FCode == 1 || table.FCode == 2;
  const bool doubleSpace = table.FCode == 7 || table.FCode == 11;
  int address = table.StartAddress;
  // Declared outside the column loop so that bits run on from column to column. Two type 1 columns
  // of 10 rows from word 50 put the first in bits 0 to 9, and the second in bits 10 to 15 of word
  // 50 and bits 0 to 3 of word 51.
  int bitCounter = 0;
  int stored = 0;
  for (const TValueTableColumn &col : table.Columns) {
    // "Level" and "Level_" both give the base "Level_", to which the number is added.
    QString base = col.Name.trimmed();
    if (!base.endsWith(u'_'))
      base += u'_';
    for (int r = 0; r < table.RowCount; ++r) {
      // Taken before the counter is raised below, so the first bit of a word is 0.
      int bitNo = bitCounter;
      int advance = 0;
      switch (col.TypeI) {
      case 1:
      case 11:
        if (bitSpace) {
          bitNo = 0;
          advance = 1;
        } else if (++bitCounter == (col.TypeI == 1 ? 16 : 32)) {
          bitCounter = 0;
          advance = col.TypeI == 1 ? 1 : 2;
        }
        break;
      case 2:
      case 3:
        advance = 1;
        break;
      case 4:
      case 5:
      case 8:
        // From address 100, three rows get 100, 102 and 104; in space 7 or 11 of a PLC with MDHalf
        // set they get 100, 101 and 102.
        advance = doubleSpace && mdHalf ? 1 : 2;
        break;
      case 6:
      case 7:
      case 9:
        advance = doubleSpace && mdHalf ? 2 : 4;
        break;
      case 10:
        advance = table.Size;
        break;
      default:
        break;
      }
      vs.Append();
      const bool ok = PostOrSkip(vs, QString(), failed, [&] {
        vs.FieldByName("PlcID").SetAsInteger(table.PlcID);
        vs.FieldByName("Block").SetAsString(table.Block);
        vs.FieldByName("FCode").SetAsInteger(table.FCode);
        vs.FieldByName("WordNo").SetAsInteger(address);
        vs.FieldByName("BitNo").SetAsInteger(bitNo);
        vs.FieldByName("ValueName").SetAsString(UniqueValueName(dm, table.Block, base, 0));
        vs.FieldByName("Scale").SetValue(col.Scale);
        vs.FieldByName("TypeI").SetAsInteger(col.TypeI);
        vs.FieldByName("SaveFlag").SetValue(col.SaveFlag);
        vs.FieldByName("VarType").SetValue(col.VarType);
        vs.FieldByName("Prefix").SetValue(col.Prefix);
        vs.FieldByName("Suffix").SetValue(col.Suffix);
        if (col.TypeI == 10)
          vs.FieldByName("VSize").SetAsInteger(table.Size);
      });
      if (ok)
        ++stored;
      // The address moves on for a refused row too, so the later rows keep their places and a gap
      // remains.
      address += advance;
    }
  }
  return stored;
}

TVarAddress VarAddressOf(TDataSet &vs) {
  TVarAddress a;
  // Null becomes -1, so an empty field never equals a stored 0, though two empty ones equal each
  // other.
  a.PlcID = IntOr(vs, "PlcID", -1);
  a.FCode = IntOr(vs, "FCode", -1);
  a.WordNo = IntOr(vs, "WordNo", -1);
  a.BitNo = IntOr(vs, "BitNo", -1);
  a.TypeI = IntOr(vs, "TypeI", -1);
  return a;
}

bool RepeatsAddress(const TVarAddress &prev, const TVarAddress &row) {
  if (prev.PlcID != row.PlcID || prev.FCode != row.FCode || prev.WordNo != row.WordNo)
    return false;
  const bool prevBit = IsBitType(prev.TypeI);
  if (prevBit != IsBitType(row.TypeI))
    return false;
  // Bit types 1 and 11 match on the same bit although the types differ; types 2 and 3 on the same
  // word do not match.
  return prevBit ? prev.BitNo == row.BitNo : prev.TypeI == row.TypeI;
}

TSameAddressStep SearchSameAddress(TDataSet &vs) {
  if (!vs.Active() || vs.IsEmpty())
    return TSameAddressStep::Empty;
  const QString order = QStringLiteral("PlcID;FCode;WordNo;BitNo");
  // The walk compares neighbours only, so equal addresses must be sorted next to each other. The
  // ID is kept across a change of order so that the search goes on from the user's row.
  if (vs.IndexFieldNames().compare(order, Qt::CaseInsensitive) != 0) {
    const QVariant id = vs.FieldByName("ID").AsVariant();
    vs.SetIndexFieldNames(order);
    if (id.isNull() || !vs.Locate(QStringLiteral("ID"), id))
      vs.First();
  }
  // The views hear of the row the walk ends on only.
  TControlsDisabled quiet(vs);
  TVarAddress prev = VarAddressOf(vs);
  const int start = vs.RecNo();
  for (;;) {
    vs.Next();
    if (vs.Eof())
      vs.First();
    // Tested before the comparison, so the starting row is never reported itself, and a dataset of
    // one row ends here at once. Since a find leaves the dataset on the repeating row, the next
    // call goes on from there, and three equal addresses give two finds.
    if (vs.RecNo() == start)
      return TSameAddressStep::Round;
    const TVarAddress row = VarAddressOf(vs);
    if (RepeatsAddress(prev, row))
      return TSameAddressStep::Found;
    prev = row;
  }
}

} // namespace tarvindo
