// Map block files: the selected objects saved with the variables their expressions name and the
// event conditions that mention those variables, and such a file pasted on the active page.
#include "Clipboard.h"

#include "CalcValue.h"
#include "ChildIndex.h"
#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "ProgramDir.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "Schema.h"
#include "ScreenDesigner.h"
#include "ValuesSetsLocate.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <cctype>

namespace tarvindo {

namespace {

const QString kBlockFilter = QStringLiteral("Access adatbázis (*.tvblk);;Minden fájl (*.*)");

// The object columns whose expressions name the block's variables, in the order they are read.
const char *const kExpressionColumns[] = {"CaptionValue", "CaptionValueMax", "CaptionValueMin", "Visible",
                                          "Blink",        "ColorValue",      "Sebesseg",        "Reverse",
                                          "Minimum",      "Maximum",         "SectorLoLo",      "SectorLow",
                                          "SectorHi",     "SectorHiHi",      "Rotating",        "Rotation"};

// The columns of a block's event condition that reach the project's EventExp.
const char *const kEventColumns[] = {"EventGroupID", "ExpOn",        "StrOn",  "AlarmOn",
                                     "AlarmOnScan",  "ExpOff",       "StrOff", "AlarmOff",
                                     "EventOff",     "AlarmOffScan", "MapID"};

// BlockSave points the connection at the chosen file, BlockLoad at its working copy. The path goes
// in as it stands, as the last part of the string.
QString SqliteFile(const QString &file) {
  return QStringLiteral("Driver=QSQLITE;Data Source=") + file;
}

// Compares without case, so "Abc" in the list also matches "ABC"; an empty list gives false.
bool ContainsName(const QStringList &list, const QString &name) {
  return std::any_of(list.cbegin(), list.cend(),
                     [&name](const QString &s) { return s.compare(name, Qt::CaseInsensitive) == 0; });
}

// Whether the block's variables have one of this block and name (compared without case).
bool HasBlockVariable(TDataSet &blockValues, const QString &block, const QString &name) {
  // The search moves the dataset's cursor: it stays on the match, or at the end when there is
  // none. Callers can't count on the current record afterwards.
  for (blockValues.First(); !blockValues.Eof(); blockValues.Next())
    if (blockValues.FieldByName("Block").AsString().compare(block, Qt::CaseInsensitive) == 0 &&
        blockValues.FieldByName("ValueName").AsString().compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// A file of the older Access format: the Jet and ACE engines write their name at byte 4.
bool IsAccessFile(const QString &file) {
  QFile f(file);
  // A file that can't be opened counts as not Access; in BlockLoad the copy step that follows then
  // reports the failure.
  if (!f.open(QIODevice::ReadOnly))
    return false;
  // The check needs 19 bytes: 4 skipped and 15 for the engine name. A shorter file gives a shorter
  // array, matches neither name and so yields false.
  const QByteArray head = f.read(20);
  return head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB");
}

// Drops a half-filled record after a failure, so that it isn't still pending at the next Append or
// Close. A dataset that is only browsing is left alone.
void CancelPending(TDataSet &d) {
  if (d.State() == TDataSetState::Edit || d.State() == TDataSetState::Insert)
    d.Cancel();
}

} // namespace

// Returns an empty string when the user cancels, which both commands take as the sign to stop.
// Without an active page the dialog simply has no parent window.
QString TClipboard::ChooseBlockFile(bool save) {
  TRaScrollBox *box = host.ActivePageBox();
  QFileDialog d(box ? box->window() : nullptr,
                save ? QStringLiteral("Térkép blokk mentése") : QStringLiteral("Térkép blokk betöltése"),
                context.Run.BlockDir, kBlockFilter);
  d.setObjectName(save ? QStringLiteral("SaveBlock") : QStringLiteral("LoadBlock"));
  d.setDefaultSuffix(QStringLiteral("tvblk"));
  if (save) {
    d.setAcceptMode(QFileDialog::AcceptSave);
    // The question about an existing file is the command's own.
    d.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    // A missing file is the command's to report.
    d.setFileMode(QFileDialog::AnyFile);
  }
  return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                       : QString();
}

void TClipboard::RememberBlockDir(const QString &file) {
  const QString folder = QFileInfo(file).absolutePath() + QLatin1Char('/');
  // Cleaned paths are compared, so a closing slash makes no difference: "/maps/" and "/maps" are
  // the same folder. The ini file is written only when the folder really changes.
  if (QDir::cleanPath(folder) == QDir::cleanPath(context.Run.BlockDir))
    return;
  context.Run.BlockDir = folder;
  TIniFile(ProgramIniPath()).WriteString(QStringLiteral("Block"), QStringLiteral("Dir"), folder);
}

// Hands ClipBoardT back from the block file to the clipboard's own connection. BlockSave and
// BlockLoad both borrow that table, so both must end here, after a failure too. A database error
// is shown instead of thrown, because the callers run this outside their try blocks.
void TClipboard::RestoreClipboard(TDm &dm) {
  TSqlTable &clip = dm.Table(QStringLiteral("ClipBoardT"));
  clip.Close();
  clip.SetConnection(&dm.ClipConnection);
  try {
    if (!dm.ClipConnection.Connected())
      dm.ClipConnection.Open();
    OpenTable(clip);
  } catch (const EDatabaseError &e) {
    DmErrorInfo(QStringLiteral("Nem sikerült megnyitni a táblát.\r\rClipBoardT\r\r") + e.Message());
  }
}

// Borrows ClipBoardT for the block file, stores the selected rows there, collects the variables
// their expressions name, then the conditions that mention those variables. The three passes
// depend on each other in this order.
void TClipboard::BlockSave() {
  TDm *dm = Dm();
  // The list holds QPointers, so a widget destroyed while a dialog is open turns null and is
  // skipped in the loop below.
  const QList<QPointer<QWidget>> selection = designer.Resizer().Controls();
  if (!DesignOn() || selection.isEmpty())
    return;
  QString file = ChooseBlockFile(true);
  if (file.isEmpty())
    return;
  RememberBlockDir(file);
  // The suffix is completed before the existence check, so that the question, the removal and the
  // connection all concern the same final name.
  if (QFileInfo(file).suffix().isEmpty())
    file += QStringLiteral(".tvblk");
  TConnection &block = dm->BlockConnection;
  // Closed first, so that a file still held from earlier use can be removed; Windows refuses to
  // delete an open file.
  block.Close();
  block.SetConnectionString(SqliteFile(file));
  if (QFile::exists(file)) {
    TRaScrollBox *box = host.ActivePageBox();
    if (!AskYesNo(box ? box->window() : nullptr, QStringLiteral("Térkép blokk mentése"),
                  QStringLiteral("A block már létezik. Felülírható?\r") + file))
      return;
    // An existing block is deleted as a whole, so no rows of the old one can mix with the new. Up
    // to here ClipBoardT is untouched, which is why these early returns need no RestoreClipboard.
    if (!QFile::remove(file)) {
      ErrorChannel().WErrorInfo(QStringLiteral("Hiba block mentésekor! ") + file +
                                QStringLiteral(" A régi fájl nem törölhető."));
      return;
    }
  }
  TSqlTable &clip = dm->Table(QStringLiteral("ClipBoardT"));
  TSqlTable &blockValues = dm->Table(QStringLiteral("BlockValuesT"));
  TSqlTable &blockExpression = dm->Table(QStringLiteral("BlockExpressionT"));
  clip.Close();
  try {
    // SQLite creates the empty file as it opens.
    block.Open();
    clip.SetConnection(&block);
    for (TSqlTable *t : {&clip, &blockValues, &blockExpression})
      if (!OpenTable(*t))
        throw EDatabaseError(QStringLiteral("A(z) %1 tábla nem hozható létre.").arg(t->TableName()));
    TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
    if (!controls.Active())
      controls.Open();
    // Runs from the last selected object to the first, so the rows are stored in the reverse of
    // the selection's order.
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
      // Locate does two jobs: it skips an object without a ControlsT row, and it puts the dataset
      // on the row that is copied next.
      if (!*it || !controls.Locate(QStringLiteral("ID"), Tag(*it)))
        continue;
      clip.Append();
      CopyRecordFields(clip, controls);
      clip.Post();
      QStringList expressions;
      for (const char *column : kExpressionColumns)
        expressions << controls.FieldByName(QLatin1String(column)).AsString();
      for (const QString &expression : expressions)
        ScanBlockExpression(*dm, expression);
    }
    TDataSet &eventExp = dm->DataSet(QStringLiteral("EventExpT"));
    if (!eventExp.Active())
      eventExp.Open();
    // Starts only when every object has been scanned, since the list of variables must be
    // complete. Each variable is held against all the project's conditions.
    for (blockValues.First(); !blockValues.Eof(); blockValues.Next()) {
      // Both sides are turned to upper case, so case doesn't matter. Only ValueName is looked for,
      // not the Block before the dot.
      const QString name = blockValues.FieldByName("ValueName").AsString().toUpper();
      for (eventExp.First(); !eventExp.Eof(); eventExp.Next()) {
        const int id = eventExp.FieldByName("ID").AsInteger();
        if (!eventExp.FieldByName("ExpOn").AsString().toUpper().contains(name) &&
            !eventExp.FieldByName("ExpOff").AsString().toUpper().contains(name))
          continue;
        // A condition naming two saved variables comes up once for each of them; the second time
        // its Id is already stored and it is skipped.
        if (blockExpression.Locate(QStringLiteral("Id"), id))
          continue;
        blockExpression.Append();
        CopyRecordFields(blockExpression, eventExp);
        // The project's own ID is written explicitly, because the duplicate check above searches
        // by it.
        blockExpression.FieldByName("Id").SetAsInteger(id);
        blockExpression.Post();
      }
    }
  } catch (const std::exception &e) {
    for (TSqlTable *t : {&clip, &blockValues, &blockExpression})
      CancelPending(*t);
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba block mentésekor! ") + file + QLatin1Char(' ') +
                              QString::fromUtf8(e.what()));
  }
  // Reached after success and after a caught failure alike, so the block file is released and the
  // clipboard works again in both cases.
  blockValues.Close();
  blockExpression.Close();
  block.Close();
  RestoreClipboard(*dm);
}

// Name -> (letter | '_' | byte 128..255) { letter | '_' | byte 128..255 | digit | '.' }
void TClipboard::ScanBlockExpression(TDm &dm, const QString &expression) {
  // In UTF-8 every byte of an accented letter is 128 or more, so such letters stay inside the name
  // without being decoded.
  const auto starts = [](unsigned char b) { return std::isalpha(b) || b == '_' || b >= 128; };
  try {
    const QByteArray bytes = expression.toUtf8();
    qsizetype start = -1;
    // Runs one step past the last byte, so that a name at the very end is closed too. In
    // "A1+Motor.Be" the plus sign at 2 closes "A1", and i = 11, the size, closes "Motor.Be".
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
      // Unsigned, because std::isalpha and std::isdigit are undefined for negative values, and the
      // test for 128 would fail on a signed byte.
      const unsigned char b = i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : 0;
      if (start < 0) {
        // A digit or a dot can't open a name, so the number 12.5 yields nothing.
        if (i < bytes.size() && starts(b))
          start = i;
        continue;
      }
      if (i < bytes.size() && (starts(b) || std::isdigit(b) || b == '.'))
        continue;
      // The byte that ends a name needs no second look: one that could start a name would have
      // continued this one.
      AddBlockVariable(dm, QString::fromUtf8(bytes.mid(start, i - start)));
      start = -1;
    }
  } catch (const std::exception &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba változók keresésekor! ") + QString::fromUtf8(e.what()));
  }
}

// Stores a variable's ValuesSetsT row in the block at most once. Function names, system variables
// and names unknown to the project are passed over silently.
void TClipboard::AddBlockVariable(TDm &dm, const QString &name) {
  try {
    if (ContainsName(TCalcValue::FixedSysVars(), name) || ContainsName(TCalcValue::FuncList(), name))
      return;
    // Splits at the first dot: "Pump.Run.Time" becomes block "Pump" and name "Run.Time", while
    // "Level" has an empty block.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString block = dot < 0 ? QString() : name.left(dot);
    const QString valueName = dot < 0 ? name : name.mid(dot + 1);
    TDataSet &blockValues = dm.DataSet(QStringLiteral("BlockValuesT"));
    if (HasBlockVariable(blockValues, block, valueName))
      return;
    TDataSet &values = dm.DataSet(QStringLiteral("ValuesSetsT"));
    if (!values.Active())
      values.Open();
    if (!LocValuesSetsT(values, name))
      return;
    // Checked again with the located row's own fields, as they may differ from the text split
    // above; the first check only spares the lookup.
    if (HasBlockVariable(blockValues, values.FieldByName("Block").AsString(),
                         values.FieldByName("ValueName").AsString()))
      return;
    blockValues.Append();
    CopyRecordFields(blockValues, values);
    blockValues.Post();
  } catch (...) {
    // A name that cannot be stored leaves the block without it; the save goes on.
    CancelPending(dm.DataSet(QStringLiteral("BlockValuesT")));
  }
}

// Pastes a block by pointing ClipBoardT at a copy of the file and running the normal paste on it.
// Cancelling the paste dialog skips the changes but not the clean-up at the end.
void TClipboard::BlockLoad() {
  TDm *dm = Dm();
  if (!DesignOn())
    return;
  const QString file = ChooseBlockFile(false);
  if (file.isEmpty())
    return;
  RememberBlockDir(file);
  if (!QFile::exists(file)) {
    ErrorChannel().WErrorInfo(QStringLiteral("A block fájl nem létezik. ") + file);
    return;
  }
  // The tables are opened on this copy, so the chosen file itself is only read.
  const QString working = ProgramPath(QStringLiteral("TempBlock.db"));
  TConnection &block = dm->BlockConnection;
  TSqlTable &clip = dm->Table(QStringLiteral("ClipBoardT"));
  TSqlTable &blockValues = dm->Table(QStringLiteral("BlockValuesT"));
  TSqlTable &blockExpression = dm->Table(QStringLiteral("BlockExpressionT"));
  try {
    // Tested before anything is closed or copied, to give a clear message in place of SQLite's
    // general one.
    if (IsAccessFile(file))
      throw EDatabaseError(
          QStringLiteral("A fájl a régi Access formátumú block fájl; ez a formátum nem tölthető be."));
    block.Close();
    // QFile::copy never overwrites, so a copy left from an earlier run must go first.
    QFile::remove(working);
    if (!QFile::copy(file, working))
      throw EDatabaseError(QStringLiteral("A munkapéldány nem hozható létre: ") + working);
    clip.Close();
    block.SetConnectionString(SqliteFile(working));
    block.Open();
    // A file that is no SQLite database fails here, with SQLite's own words.
    block.Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    clip.SetConnection(&block);
    // The objects and variables are required, so either table failing ends the load.
    if (!OpenTable(clip) || !OpenTable(blockValues))
      throw EDatabaseError(QStringLiteral("A block táblái nem nyithatók meg."));
    // A file saved without event conditions loads without them.
    OpenTable(blockExpression);
    TRaScrollBox *box = host.ActivePageBox();
    const TBlockPasteOutcome outcome =
        blockPaste->Execute(blockValues, blockExpression, clip, box ? box->window() : nullptr);
    if (outcome.Result != TBlockPasteResult::Cancel) {
      // The undo step is made before PasteRows changes the page.
      designer.MakeUndo(QStringLiteral("Térképblokk betöltése ") + file);
      context.Run.FCopyAlign = 5;
      // ClipBoardT still points at the working copy here, so this must come before the clean-up.
      PasteRows();
      if (outcome.WithEventExpression) {
        TDataSet &eventExp = dm->DataSet(QStringLiteral("EventExpT"));
        if (!eventExp.Active())
          eventExp.Open();
        for (const QVariantMap &condition : outcome.EventExp) {
          try {
            eventExp.Append();
            // Only the listed columns are carried over. ID isn't among them, so the block's number
            // is not forced on the project, and null values leave the field as Append set it.
            for (const char *column : kEventColumns) {
              const QVariant value = condition.value(QLatin1String(column));
              if (!value.isNull())
                eventExp.FieldByName(QLatin1String(column)).SetValue(value);
            }
            eventExp.Post();
          } catch (const std::exception &) {
            // The condition is dropped; the next one is still added.
            CancelPending(eventExp);
          }
        }
      }
    }
  } catch (const std::exception &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba block betöltésekor! ") + file + QLatin1Char(' ') +
                              QString::fromUtf8(e.what()));
  }
  // The order matters: tables, connection and clipboard are released first, and only then can the
  // working copy be deleted.
  blockExpression.Close();
  blockValues.Close();
  block.Close();
  RestoreClipboard(*dm);
  QFile::remove(working);
}

} // namespace tarvindo
