#include "TelefonTab.h"

#include "Dm.h"
#include "ExceptionText.h"
#include "MessageBoxes.h"
#include "PhoneTables.h"
#include "RecordEditing.h"
#include "SettingsGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

namespace tarvindo {

namespace {

const char *const kNote =
    "A riasztásokról a híváscsoportok kapnak értesítést: a csoporthoz rendelt eseménycsoportok "
    "riasztásairól, "
    "ha a hozzárendelés aktív (A híváscsoporthoz rendelt riasztások).\n"
    "Hivás: a csoport számait a rendszer felhívja és felolvassa a riasztás szövegét. A csoport számai "
    "prioritás szerint egymás után következnek; ha egy hívást fogadnak, a csoport többi számát már nem "
    "hívja.\n"
    "Kísérlet: ennyiszer próbálja hívni a számot. Várakozás: ennyi másodperc telik el két kísérlet "
    "között.\n"
    "SMS: a csoport SMS-t kap; csak az első szám kapja meg, amelyre a küldés sikerül.\n"
    "SMSAll: a csoport minden száma megkapja az SMS-t (bekapcsolása az SMS-t is bekapcsolja, az SMS "
    "kikapcsolása ezt is kikapcsolja).\n"
    "A telefonszámokat nemzetközi formában, \"+\" jel nélkül kell megadni, például 36301234567.";

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, QHBoxLayout *row,
                    std::function<void()> action) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  QObject::connect(b, &QPushButton::clicked, parent, std::move(action));
  row->addWidget(b);
  return b;
}

} // namespace

TTelefonTab::TTelefonTab(TDm &dm, IRecordEditor &editor, QWidget *parent)
    : QScrollArea(parent), dm(dm), editor(editor) {
  setObjectName(QStringLiteral("TelefonTab"));
  // A window smaller than the page scrolls it.
  auto *content = new QWidget(this);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  TDataSet &groupT = dm.DataSet(QStringLiteral("TelefonGroupT"));
  auto *groups = new TSettingsGridModel(&groupT, this);
  groups->SetColumns({QStringLiteral("TelefonGroup"), QStringLiteral("Hivas"), QStringLiteral("SMS"),
                      QStringLiteral("SMSAll")});
  groups->SetEditable({QStringLiteral("Hivas"), QStringLiteral("SMS"), QStringLiteral("SMSAll")});
  groups->EditRule = [](TDataSet &g, const QString &field) { TelefonGroupSmsChanged(g, field); };
  TelefonGroupView = NewSettingsGrid(content, "TelefonGroupView", groups);

  auto *numbers = new TSettingsGridModel(&dm.DataSet(QStringLiteral("TelefonT")), this);
  numbers->SetColumns({QStringLiteral("TelefonGroupID"), QStringLiteral("Prioritas"), QStringLiteral("Szam"),
                       QStringLiteral("Kiserlet"), QStringLiteral("Varakozas"), QStringLiteral("Hivas"),
                       QStringLiteral("SMS")});
  numbers->SetDisplayLookup(QStringLiteral("TelefonGroupID"), &groupT, QStringLiteral("ID"),
                            QStringLiteral("TelefonGroup"));
  TelefonView = NewSettingsGrid(content, "TelefonView", numbers);

  auto *links = new TSettingsGridModel(&dm.DataSet(QStringLiteral("TelEventLinkT")), this);
  links->SetColumns({QStringLiteral("EventGroupID"), QStringLiteral("Active")});
  links->SetEditable({QStringLiteral("Active")});
  links->SetDisplayLookup(QStringLiteral("EventGroupID"), &dm.DataSet(QStringLiteral("EventGroupT")),
                          QStringLiteral("ID"), QStringLiteral("EventGroup"));
  CallEventGroupView = NewSettingsGrid(content, "CallEventGroupView", links);

  TelefonNote = new QPlainTextEdit(QString::fromUtf8(kNote), content);
  TelefonNote->setObjectName(QStringLiteral("TelefonNote"));
  TelefonNote->setReadOnly(true);

  auto *groupButtons = new QHBoxLayout;
  Button(content, "UjTelefonGroupBtn", QStringLiteral("Új csoport"), groupButtons,
         [this] { UjTelefonGroupBtnClick(); });
  Button(content, "EditTelefonGroupBtn", QStringLiteral("Javít"), groupButtons,
         [this] { EditTelefonGroupBtnClick(); });
  Button(content, "DelTelefonBtn", QStringLiteral("Töröl"), groupButtons, [this] { DelTelefonBtnClick(); });
  groupButtons->addStretch(1);
  auto *numberButtons = new QHBoxLayout;
  Button(content, "UjSzamBtn", QStringLiteral("Új szám"), numberButtons, [this] { UjSzamBtnClick(); });
  Button(content, "ModSzamBtn", QStringLiteral("Javít"), numberButtons, [this] { ModSzamBtnClick(); });
  Button(content, "DelSzamBtn", QStringLiteral("Töröl"), numberButtons, [this] { DelSzamBtnClick(); });
  Button(content, "UpSzamBtn", QStringLiteral("Feljebb"), numberButtons, [this] { UpSzamBtnClick(); });
  Button(content, "DownSzamBtn", QStringLiteral("Lejjebb"), numberButtons, [this] { DownSzamBtnClick(); });
  numberButtons->addStretch(1);

  auto *layout = new QGridLayout(content);
  layout->addWidget(new QLabel(QStringLiteral("Híváscsoportok"), content), 0, 0);
  layout->addWidget(TelefonGroupView, 1, 0);
  layout->addLayout(groupButtons, 2, 0);
  layout->addWidget(new QLabel(QStringLiteral("A híváscsoporthoz rendelt riasztások"), content), 3, 0);
  layout->addWidget(CallEventGroupView, 4, 0);
  layout->addWidget(new QLabel(QStringLiteral("Telefonszámok"), content), 0, 1);
  layout->addWidget(TelefonView, 1, 1, 4, 1);
  layout->addLayout(numberButtons, 5, 1);
  layout->addWidget(TelefonNote, 5, 0, 2, 1);
  layout->setColumnStretch(1, 1);
  setWidget(content);
}

void TTelefonTab::UjSzamBtnClick() {
  Guarded([this] { editor.TorzsNewRecord(dm.DataSet(QStringLiteral("TelefonT"))); });
}
void TTelefonTab::ModSzamBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("TelefonT"));
    if (!t.IsEmpty())
      editor.TorzsModRecord(t);
  });
}
void TTelefonTab::DelSzamBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("TelefonT"));
    if (!t.IsEmpty())
      editor.TorzsDelRecord(t);
  });
}
void TTelefonTab::UpSzamBtnClick() {
  Guarded([this] { TelefonUp(dm); });
}
void TTelefonTab::DownSzamBtnClick() {
  Guarded([this] { TelefonDown(dm); });
}
void TTelefonTab::UjTelefonGroupBtnClick() {
  Guarded([this] { editor.TorzsNewRecord(dm.DataSet(QStringLiteral("TelefonGroupT"))); });
}
void TTelefonTab::EditTelefonGroupBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("TelefonGroupT"));
    if (!t.IsEmpty())
      editor.TorzsModRecord(t);
  });
}
void TTelefonTab::DelTelefonBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("TelefonGroupT"));
    if (!t.IsEmpty())
      editor.TorzsDelRecord(t);
  });
}

} // namespace tarvindo
