// The e-mail page of the settings: the definitions ("Email beállítások") edited through the record
// editor and sent at once with "Küldés most", the queue of sent mails ("Elküldött emailek") from a
// start date with re-sending and the deletion of the unsent ones, the copy the schedules walk
// ("EmailT a memóriában"), the box "NoMailInAdmin" and the mail server settings.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QDateTimeEdit;
class QTabWidget;
class QTableView;

namespace tarvindo {

class IMailQueue;
class IRecordEditor;
class TDataSet;
class TDm;
class TSmtpPanel;
class TSqlQuery;
struct TRunState;

class TEmailPage : public QWidget {
  Q_OBJECT

 public:
  // None of 'dm', 'editor', 'mail', 'run' is owned. 'showSettingsTab' makes SettingsTab the active
  // page of the main page control again.
  // 'userRights' gives the logged-in user's rights, 0 when none are known.
  TEmailPage(TDm &dm, IRecordEditor &editor, IMailQueue &mail, TRunState &run,
             std::function<void()> showSettingsTab, std::function<int()> userRights,
             QWidget *parent = nullptr);
  ~TEmailPage() override;

  // The lookup queries of the definition's editor by name (EmailMapQ, EmailGraphQ, EmailUrlapQ):
  // the map pages, trend pages and forms whose rights are empty or at most the user's; open only
  // while "Új email" or "Módosít" runs. nullptr for another name.
  TDataSet *LookupQuery(const QString &component);

  // "Új email", "Módosít", "Töröl": a definition through the record editor.
  void NewMailBtnClick();
  void ModMailBtnClick();
  void DelMailBtnClick();
  // "Küldés most": the selected definition's mail made now, whatever its schedule and the guards;
  // the settings tab shown again.
  void SendMailBtnClick();
  // "Újra küldés": the selected sent mail made unsent, with the time it goes out.
  void ResendMailBtnClick();
  // "Elküldetlenek törlése": after the question, every unsent mail deleted.
  void BitBtn6Click();
  // The list from a new start date "Listázás kezdete": re-queried, on its last row.
  void EmailListaStartTimeChange(const QDateTime &start);
  // The page control changed: the list starts 31 days before today on its page, and is closed on
  // any other.
  void EmailPagesChange(int index);

  // The clock of the list's start and the re-send message; the system clock unless replaced.
  std::function<QDateTime()> Clock;
  // The message box and the Yes/No question; the program's own boxes unless replaced.
  std::function<void(const QString &)> Inform;
  std::function<bool(const QString &)> Ask;

  QTabWidget *EmailPages;
  QWidget *EmailSetTab;
  QWidget *EmailListTab;
  QWidget *EmailMemTab;
  QTableView *EmailView;
  QTableView *SentEmailView;
  QTableView *EmailTimeView;
  QDateTimeEdit *EmailListaStartTime;
  QCheckBox *NoMailInAdminBox;
  TSmtpPanel *SMTPpanel;
  TSqlQuery &SentEmailQ() { return *sentEmailQ; }

 private:
  // Runs a button's action; what fails is told through Inform.
  void Guarded(const std::function<void()> &action);
  void Requery();
  void ShowNoMailInAdmin();
  // Runs the record editor with the lookup queries open for the user's rights; closes them after.
  void EditWithLookups(const std::function<void()> &edit);

  TDm &dm;
  IRecordEditor &editor;
  IMailQueue &mail;
  TRunState &run;
  std::function<void()> showSettingsTab;
  std::function<int()> userRights;
  std::unique_ptr<TSqlQuery> sentEmailQ;
  std::unique_ptr<TSqlQuery> emailMapQ, emailGraphQ, emailUrlapQ;
};

} // namespace tarvindo
