/*
 * Supplies the default behaviour behind the main form's calls into other subsystems, and the
 * tables it reads when no project is attached. The service methods hold almost no state: the port
 * list is only ever emptied here, and the dialogs go straight to Qt and return the user's choice.
 * TStandInData builds its tables in memory, names them and opens them in its constructor, so the
 * pointers it hands out are ready for use. The PLC table is the exception: it stays closed until
 * OpenPlcT is called.
 */
#include "MainFormServices.h"

#include "ErrorLog.h"
#include "MainForm.h"
#include "MemTable.h"
#include "Schema.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>

namespace tarvindo {

// Works on whatever PlcT() returns, so an implementation of the interface only has to supply the
// table. A null table is accepted and nothing is opened.
void IMainFormData::OpenPlcT() {
  TDataSet *plc = PlcT();
  if (!plc)
    return;
  // The cast gives null for a dataset that is not a TSqlTable, and such a dataset is opened
  // directly without the OpenTable step.
  if (auto *table = qobject_cast<TSqlTable *>(plc))
    OpenTable(*table);
  else
    plc->Open();
}

void TMainFormServices::CreatePLCList(TMainForm &) {
  ports.clear();
}

// Drops the pointers only. The vector does not own the TScanPort objects, so an override that
// creates ports has to delete them itself before clearing.
void TMainFormServices::ClearPortPlcList(TMainForm &) {
  ports.clear();
}

// Returns the member itself, not a copy: a caller looping over it must not call CreatePLCList or
// ClearPortPlcList inside the loop, because clearing invalidates the iterators.
const std::vector<TScanPort *> &TMainFormServices::PortList() {
  return ports;
}

bool TMainFormServices::BackupFile(const QString &, QString &backupPath) {
  // Cleared even though the answer is false, so the caller cannot mistake a path left from an
  // earlier call for a new copy.
  backupPath.clear();
  return false;
}

// Counts only from 1 to 5: a counter at 1 reaches 6 after five calls and then stays there, and 0
// stays 0 until other code sets it to 1.
void TMainFormServices::HandlePhone(TMainForm &form) {
  if (form.TelefonSzabad >= 1 && form.TelefonSzabad <= 5)
    ++form.TelefonSzabad;
}

std::unique_ptr<QObject> TMainFormServices::CreateSpVoice(TMainForm &) {
  // The object gets no parent, so the returned pointer is its only owner.
  auto voice = std::make_unique<QObject>();
  voice->setObjectName(QStringLiteral("SpVoice"));
  return voice;
}

std::unique_ptr<QObject> TMainFormServices::CreateMapTable(TMainForm &, int mapId) {
  auto table = std::make_unique<QObject>();
  // The id becomes part of the object name: map 7 gives "MapTable7".
  table->setObjectName(QStringLiteral("MapTable%1").arg(mapId));
  return table;
}

int TMainFormServices::MonitorCount() const {
  return int(QGuiApplication::screens().size());
}

void TMainFormServices::SetPagesChange(TMainForm &form) {
  // Post is called only in the Edit or Insert state, so leaving the page without changes writes
  // nothing. A missing table is passed over.
  if (TDataSet *settings = form.SettingsT())
    if (settings->State() == TDataSetState::Edit || settings->State() == TDataSetState::Insert)
      settings->Post();
}

std::optional<QString> TMainFormServices::AskPassword(TMainForm &form, const QString &userName) {
  bool ok = false;
  const QString password =
      QInputDialog::getText(&form, QStringLiteral("Belépés"), userName + QStringLiteral(" jelszava:"),
                            QLineEdit::Password, QString(), &ok);
  // The flag, not the text, tells a cancel from an empty password: OK on an empty box returns an
  // empty string, which is still a value.
  if (!ok)
    return std::nullopt;
  return password;
}

QString TMainFormServices::ChooseDbFile(TMainForm &form, const QString &initialDir, const QString &fileName) {
  // Directory and file name are joined as they stand, so initialDir must end with a separator when
  // fileName is given.
  return QFileDialog::getOpenFileName(&form, QStringLiteral("Adatbázis megnyitása"),
                                      fileName.isEmpty() ? initialDir : initialDir + fileName,
                                      QStringLiteral("Projekt adatbázis (*.db);;Minden fájl (*)"));
}

// --- The tables of a start without a project ---------------------------------------------------

namespace {

TFieldDef F(const char *name, TFieldType type, int size = 0) {
  return TFieldDef::Make(QString::fromLatin1(name), type, size);
}

TTableDef Def(const char *name, std::initializer_list<TFieldDef> fields) {
  TTableDef def;
  def.name = QString::fromLatin1(name);
  def.fields = QVector<TFieldDef>(fields);
  return def;
}

} // namespace

// Defined here and only declared in the header, which keeps TMemTable and the field lists out of
// every file that includes it.
struct TStandInData::TTables {
  TMemTable settings{
      Def("Settings",
          {F("ID", TFieldType::AutoInc), F("Zoom", TFieldType::Integer), F("ScanTimeSec", TFieldType::Float),
           F("GsmModem", TFieldType::Boolean), F("NoCloseUnder90", TFieldType::Boolean),
           F("QuestionBeforeClose", TFieldType::Boolean), F("Monitors", TFieldType::Integer),
           F("PlcStatError", TFieldType::Float), F("RestartHours", TFieldType::Integer)})};
  TMemTable users{
      Def("Users", {F("ID", TFieldType::AutoInc), F("UserNev", TFieldType::String, 30),
                    F("PassNev", TFieldType::String, 255), F("PassNow", TFieldType::String, 30),
                    F("Rights", TFieldType::Integer), F("UserGroup", TFieldType::String, 30),
                    F("ExpiredMinutes", TFieldType::Integer), F("AccessDenied", TFieldType::Boolean)})};
  TMemTable userNow{
      Def("UserNow", {F("ID", TFieldType::Integer), F("UserNev", TFieldType::String, 30),
                      F("PassNev", TFieldType::String, 255), F("Rights", TFieldType::Integer),
                      F("PassNow", TFieldType::String, 30), F("UserGroup", TFieldType::String, 30),
                      F("ExpiredMinutes", TFieldType::Integer), F("ExpiredTime", TFieldType::DateTime)})};
  TMemTable maps{Def("Maps", {F("ID", TFieldType::AutoInc), F("MapName", TFieldType::String, 50),
                              F("UserGroup", TFieldType::String, 30), F("Rights", TFieldType::Integer),
                              F("OnlyPopup", TFieldType::Boolean), F("OnlyTreeRoot", TFieldType::Boolean),
                              F("NoClosePopup", TFieldType::Boolean)})};
  TMemTable grafikon{Def("Grafikon", {F("ID", TFieldType::AutoInc), F("Grafikon", TFieldType::String, 30),
                                      F("OnlyTreeRoot", TFieldType::Boolean)})};
  TMemTable plc{Def("Plc", {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 50)})};
};

TStandInData::TStandInData() : t(std::make_unique<TTables>()) {
  t->settings.SetName(QStringLiteral("SettingsT"));
  t->users.SetName(QStringLiteral("UserT"));
  t->userNow.SetName(QStringLiteral("UserNowT"));
  t->maps.SetName(QStringLiteral("MapsT"));
  t->grafikon.SetName(QStringLiteral("GrafikonT"));
  t->plc.SetName(QStringLiteral("PlcT"));
  // The PLC table is left out of this list on purpose of the interface: OpenPlcT opens it.
  for (TDataSet *ds : {static_cast<TDataSet *>(&t->settings), static_cast<TDataSet *>(&t->users),
                       static_cast<TDataSet *>(&t->userNow), static_cast<TDataSet *>(&t->maps),
                       static_cast<TDataSet *>(&t->grafikon)})
    ds->Open();
  // Rows can be added only after the tables are open. This single settings row gives readers a
  // current record; apart from the scan time its fields are not set here.
  t->settings.Append();
  t->settings.FieldByName("ScanTimeSec").SetAsFloat(1.0);
  t->settings.Post();
  // While nobody is logged in the table holds one empty row.
  t->userNow.Append();
  t->userNow.Post();
}

// Has to stand after the definition of TTables, because unique_ptr needs the complete type to
// delete it.
TStandInData::~TStandInData() = default;

// This and the getters below return pointers into the object's own tables: never null, and valid
// only while this object lives.
TDataSet *TStandInData::SettingsT() {
  return &t->settings;
}
TDataSet *TStandInData::UserT() {
  return &t->users;
}
TDataSet *TStandInData::UserNowT() {
  return &t->userNow;
}
TDataSet *TStandInData::MapsT() {
  return &t->maps;
}
TDataSet *TStandInData::GrafikonT() {
  return &t->grafikon;
}
TDataSet *TStandInData::PlcT() {
  return &t->plc;
}

} // namespace tarvindo
