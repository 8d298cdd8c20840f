#include "EmailPage.h"

#include "Dm.h"
#include "EmailQueue.h"
#include "ExceptionText.h"
#include "MailQueue.h"
#include "MessageBoxes.h"
#include "RecordEditing.h"
#include "RunState.h"
#include "SettingsGrid.h"
#include "SmtpPanel.h"
#include "SqlDataSet.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, QHBoxLayout *row,
                    std::function<void()> action) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  QObject::connect(b, &QPushButton::clicked, parent, std::move(action));
  row->addWidget(b);
  return b;
}

TDataSet *IfThere(TDm &dm, const char *name) {
  const QString n = QString::fromLatin1(name);
  return dm.HasDataSet(n) ? &dm.DataSet(n) : nullptr;
}

} // namespace

TEmailPage::TEmailPage(TDm &dm, IRecordEditor &editor, IMailQueue &mail, TRunState &run,
                       std::function<void()> showSettingsTab, std::function<int()> userRights,
                       QWidget *parent)
    : QWidget(parent), dm(dm), editor(editor), mail(mail), run(run),
      showSettingsTab(std::move(showSettingsTab)), userRights(std::move(userRights)),
      sentEmailQ(std::make_unique<TSqlQuery>(&dm.ConnectData)) {
  // The pages and forms whose rights are empty or at most the user's.
  const auto lookup = [&dm](const char *component, const char *name) {
    TSqlTable &table = dm.Table(QString::fromLatin1(component));
    TConnection *connection = table.Connection();
    auto q = std::make_unique<TSqlQuery>(connection);
    q->setObjectName(QString::fromLatin1(name));
    const TSqlDialect d = connection ? connection->Dialect() : TSqlDialect();
    const QString rights = QuoteIdent(QStringLiteral("Rights"), d);
    q->SetSql(QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL OR %2 <= :userrights")
                  .arg(QuoteIdent(table.TableName(), d), rights));
    return q;
  };
  emailMapQ = lookup("MapsT", "EmailMapQ");
  emailGraphQ = lookup("GrafikonT", "EmailGraphQ");
  emailUrlapQ = lookup("UrLapT", "EmailUrlapQ");
  setObjectName(QStringLiteral("EmailPage"));
  Clock = [] { return QDateTime::currentDateTime(); };
  Inform = [](const QString &text) { ShowMessageBox(text); };
  Ask = [this](const QString &text) { return AskYesNo(this, QString(), text); };

  EmailPages = new QTabWidget(this);
  EmailPages->setObjectName(QStringLiteral("EmailPages"));

  // The definitions.
  EmailSetTab = new QWidget(EmailPages);
  EmailSetTab->setObjectName(QStringLiteral("EmailSetTab"));
  auto *definitions = new TSettingsGridModel(&dm.DataSet(QStringLiteral("EmailT")), this);
  definitions->SetColumns({QStringLiteral("ToAddr"), QStringLiteral("Uzenet"), QStringLiteral("MapID"),
                           QStringLiteral("GrafikonID"), QStringLiteral("UrlapID"),
                           QStringLiteral("MonitorID"), QStringLiteral("Subject"), QStringLiteral("SendTime"),
                           QStringLiteral("EveryHour"), QStringLiteral("SendAlarms")});
  const struct {
    const char *field, *source, *name;
  } lookups[] = {{"MapID", "MapsT", "MapName"},
                 {"GrafikonID", "GrafikonT", "Grafikon"},
                 {"UrlapID", "UrLapT", "UrlapName"},
                 {"MonitorID", "MonitorT", "MonitorName"},
                 {"SendAlarms", "EmailAlarmOptionT", "EmailAlarmStr"}};
  for (const auto &l : lookups)
    if (TDataSet *source = IfThere(dm, l.source))
      definitions->SetDisplayLookup(QLatin1String(l.field), source,
                                    QLatin1String(l.source) == QLatin1String("EmailAlarmOptionT")
                                        ? QStringLiteral("EmailAlarmID")
                                        : QStringLiteral("ID"),
                                    QLatin1String(l.name));
  EmailView = NewSettingsGrid(EmailSetTab, "EmailView", definitions);
  auto *setButtons = new QHBoxLayout;
  Button(EmailSetTab, "NewMailBtn", QStringLiteral("Új email"), setButtons, [this] { NewMailBtnClick(); });
  Button(EmailSetTab, "ModMailBtn", QStringLiteral("Módosít"), setButtons, [this] { ModMailBtnClick(); });
  Button(EmailSetTab, "DelMailBtn", QStringLiteral("Töröl"), setButtons, [this] { DelMailBtnClick(); });
  Button(EmailSetTab, "SendMailBtn", QStringLiteral("Küldés most"), setButtons,
         [this] { SendMailBtnClick(); });
  setButtons->addStretch(1);
  NoMailInAdminBox = new QCheckBox(QStringLiteral("Adminisztrátor belépésekor nincs email"), EmailSetTab);
  NoMailInAdminBox->setObjectName(QStringLiteral("NoMailInAdminBox"));
  setButtons->addWidget(NoMailInAdminBox);
  auto *definitionsColumn = new QVBoxLayout;
  definitionsColumn->addWidget(EmailView, 1);
  definitionsColumn->addLayout(setButtons);
  // Under the definitions and scrolled when space is short, so that the page needs no more room
  // than the others.
  auto *smtpScroll = new QScrollArea(EmailSetTab);
  smtpScroll->setObjectName(QStringLiteral("SmtpScroll"));
  smtpScroll->setWidgetResizable(true);
  smtpScroll->setFrameShape(QFrame::NoFrame);
  SMTPpanel = new TSmtpPanel(dm.DataSet(QStringLiteral("SettingsT")), smtpScroll);
  smtpScroll->setWidget(SMTPpanel);
  auto *setLayout = new QVBoxLayout(EmailSetTab);
  setLayout->addLayout(definitionsColumn, 1);
  setLayout->addWidget(smtpScroll, 1);
  // The defaults button sets NoMailInAdmin too.
  connect(SMTPpanel->SpeedButton3, &QPushButton::clicked, this, [this] { ShowNoMailInAdmin(); });
  EmailPages->addTab(EmailSetTab, QStringLiteral("Email beállítások"));

  // The queue of sent mails.
  EmailListTab = new QWidget(EmailPages);
  EmailListTab->setObjectName(QStringLiteral("EmailListTab"));
  auto *sent = new TSettingsGridModel(sentEmailQ.get(), this);
  sent->SetColumns({QStringLiteral("ToAddr"), QStringLiteral("Uzenet"), QStringLiteral("Subject"),
                    QStringLiteral("SendTime"), QStringLiteral("Processed"), QStringLiteral("SentFiles")});
  SentEmailView = NewSettingsGrid(EmailListTab, "SentEmailView", sent);
  EmailListaStartTime = new QDateTimeEdit(EmailListTab);
  EmailListaStartTime->setObjectName(QStringLiteral("EmailListaStartTime"));
  EmailListaStartTime->setCalendarPopup(true);
  EmailListaStartTime->setDisplayFormat(QStringLiteral("yyyy.MM.dd HH:mm"));
  auto *listButtons = new QHBoxLayout;
  listButtons->addWidget(new QLabel(QStringLiteral("Listázás kezdete"), EmailListTab));
  listButtons->addWidget(EmailListaStartTime);
  Button(EmailListTab, "ResendMailBtn", QStringLiteral("Újra küldés"), listButtons,
         [this] { ResendMailBtnClick(); });
  Button(EmailListTab, "BitBtn6", QStringLiteral("Elküldetlenek törlése"), listButtons,
         [this] { BitBtn6Click(); });
  listButtons->addStretch(1);
  auto *listLayout = new QVBoxLayout(EmailListTab);
  listLayout->addLayout(listButtons);
  listLayout->addWidget(SentEmailView, 1);
  EmailPages->addTab(EmailListTab, QStringLiteral("Elküldött emailek"));

  // The copy the schedules walk.
  EmailMemTab = new QWidget(EmailPages);
  EmailMemTab->setObjectName(QStringLiteral("EmailMemTab"));
  auto *copy = new TSettingsGridModel(&dm.DataSet(QStringLiteral("EmailTimeT")), this);
  copy->SetColumns({QStringLiteral("ID"), QStringLiteral("ToAddr"), QStringLiteral("Subject"),
                    QStringLiteral("SendTime"), QStringLiteral("EveryHour"), QStringLiteral("SendAlarms")});
  EmailTimeView = NewSettingsGrid(EmailMemTab, "EmailTimeView", copy);
  auto *memLayout = new QVBoxLayout(EmailMemTab);
  memLayout->addWidget(EmailTimeView);
  EmailPages->addTab(EmailMemTab, QStringLiteral("EmailT a memóriában"));

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(EmailPages);

  ShowNoMailInAdmin();
  connect(NoMailInAdminBox, &QCheckBox::toggled, this, [this](bool on) {
    Guarded([this, on] {
      TDataSet &settings = this->dm.DataSet(QStringLiteral("SettingsT"));
      if (!settings.Active() || settings.IsEmpty() || settings.FieldByName("NoMailInAdmin").AsBoolean() == on)
        return;
      settings.Edit();
      settings.FieldByName("NoMailInAdmin").SetAsBoolean(on);
      settings.Post();
    });
    ShowNoMailInAdmin();
  });
  connect(EmailListaStartTime, &QDateTimeEdit::dateTimeChanged, this,
          [this](const QDateTime &start) { EmailListaStartTimeChange(start); });
  connect(EmailPages, &QTabWidget::currentChanged, this, [this](int index) { EmailPagesChange(index); });
}

TEmailPage::~TEmailPage() = default;

void TEmailPage::Guarded(const std::function<void()> &action) {
  tarvindo::Guarded(action, [this](const QString &text) { Inform(text); });
}

void TEmailPage::ShowNoMailInAdmin() {
  const QSignalBlocker block(NoMailInAdminBox);
  TDataSet *settings = IfThere(dm, "SettingsT");
  NoMailInAdminBox->setChecked(settings && settings->Active() && !settings->IsEmpty() &&
                               settings->FieldByName("NoMailInAdmin").AsBoolean());
}

TDataSet *TEmailPage::LookupQuery(const QString &component) {
  for (TSqlQuery *q : {emailMapQ.get(), emailGraphQ.get(), emailUrlapQ.get()})
    if (q->objectName() == component)
      return q;
  return nullptr;
}

void TEmailPage::EditWithLookups(const std::function<void()> &edit) {
  const int rights = userRights ? userRights() : 0;
  const std::initializer_list<TSqlQuery *> queries{emailMapQ.get(), emailGraphQ.get(), emailUrlapQ.get()};
  const auto closeAll = [&queries] {
    for (TSqlQuery *q : queries)
      q->Close();
  };
  try {
    for (TSqlQuery *q : queries) {
      q->Close();
      q->SetParam(QStringLiteral("userrights"), rights);
      q->Open();
    }
    edit();
  } catch (...) {
    closeAll();
    throw;
  }
  closeAll();
}

void TEmailPage::NewMailBtnClick() {
  Guarded(
      [this] { EditWithLookups([this] { editor.TorzsNewRecord(dm.DataSet(QStringLiteral("EmailT"))); }); });
}

void TEmailPage::ModMailBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("EmailT"));
    if (!t.IsEmpty())
      EditWithLookups([this, &t] { editor.TorzsModRecord(t); });
  });
}

void TEmailPage::DelMailBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("EmailT"));
    if (!t.IsEmpty())
      editor.TorzsDelRecord(t);
  });
}

void TEmailPage::SendMailBtnClick() {
  Guarded([this] {
    TDataSet &email = dm.DataSet(QStringLiteral("EmailT"));
    TDataSet &copy = dm.DataSet(QStringLiteral("EmailTimeT"));
    if (email.Active() && !email.IsEmpty() && copy.Active() &&
        copy.Locate(QStringLiteral("ID"), email.FieldByName("ID").AsVariant())) {
      mail.MakeEmail(QString());
      ++run.UnSentMails;
    }
  });
  if (showSettingsTab)
    showSettingsTab();
}

void TEmailPage::ResendMailBtnClick() {
  Guarded([this] {
    if (!sentEmailQ->Active() || sentEmailQ->IsEmpty())
      return;
    const QVariant id = sentEmailQ->FieldByName("ID").AsVariant();
    ResendMail(dm.ConnectData, id);
    run.NewEmail = true;
    Requery();
    sentEmailQ->Locate(QStringLiteral("ID"), id);
    Inform(ResendMessage(Clock()));
  });
}

void TEmailPage::BitBtn6Click() {
  if (!Ask(QStringLiteral("Biztos hogy törölni szeretnéd az elküldetlen leveleket?")))
    return;
  Guarded([this] {
    DeleteUnsentMails(dm.ConnectData);
    Requery();
  });
}

void TEmailPage::Requery() {
  const TSqlDialect d = dm.ConnectData.Dialect();
  sentEmailQ->Close();
  sentEmailQ->SetSql(QStringLiteral("SELECT * FROM %1 WHERE %2 >= :start ORDER BY %3")
                         .arg(QuoteIdent(QStringLiteral("SentEmail"), d),
                              QuoteIdent(QStringLiteral("SendTime"), d),
                              QuoteIdent(QStringLiteral("ID"), d)));
  sentEmailQ->SetParam(QStringLiteral("start"),
                       StorageValue(TFieldType::DateTime, EmailListaStartTime->dateTime(), d));
  sentEmailQ->Open();
  sentEmailQ->Last();
}

void TEmailPage::EmailListaStartTimeChange(const QDateTime &start) {
  if (EmailListaStartTime->dateTime() != start) {
    // The edit's own signal brings the list back here.
    EmailListaStartTime->setDateTime(start);
    return;
  }
  Guarded([this] { Requery(); });
}

void TEmailPage::EmailPagesChange(int index) {
  if (EmailPages->widget(index) != EmailListTab) {
    sentEmailQ->Close();
    return;
  }
  const QDateTime start = QDateTime(Clock().date(), QTime(0, 0)).addSecs(-744 * 3600);
  if (EmailListaStartTime->dateTime() == start)
    Guarded([this] { Requery(); });
  else
    EmailListaStartTime->setDateTime(start);
}

} // namespace tarvindo
