// The update wizard of the about page: finds the newest version on the publisher's server, shows
// what is new and the terms, downloads and checks every file, and installs them in the program
// folder only when all of them came unchanged from the publisher.
#pragma once

#include "WebUpdate.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tarvindo {

class TUpdateWizard : public QDialog {
  Q_OBJECT

 public:
  // 'programDir' is the folder the files are installed in; 'logPath' the log "WUPDATE.LOG".
  TUpdateWizard(TUpdateSettings settings, QVersionNumber current, QString programDir, QString logPath,
                QWidget *parent = nullptr);

  // The check starts as soon as the wizard is shown, unless this is cleared first.
  bool AutoStart = true;
  // Whether the program folder takes new files; the real probe unless a caller sets another.
  std::function<bool(const QString &dir)> FolderWritable = &TWebUpdate::FolderWritable;
  // The "Újraindít" button: the program's restart unless a caller sets another.
  std::function<void()> Restart;

  void StartBtnClick();
  void NextBtnClick();
  void AcceptBtnClick();
  // The folder of the downloaded package when it was kept (not installed); empty otherwise.
  QString KeptFolder() const { return keptFolder; }

  QLabel *Message;
  QLabel *VersionLabel;
  QPlainTextEdit *TextBox;
  QLabel *CurrentLabel;
  QProgressBar *CurrentProgress;
  QLabel *TotalLabel;
  QProgressBar *TotalProgress;
  QPushButton *StartBtn;
  QPushButton *NextBtn;
  QPushButton *AcceptBtn;
  QPushButton *RefuseBtn;
  QPushButton *RestartBtn;
  QPushButton *ExitBtn;
  QPushButton *CancelBtn;

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  enum class TStep { Welcome, Found, WhatsNew, Terms, Done };
  void ShowButtons(std::initializer_list<QPushButton *> shown);
  void ShowText(const QString &title, const QString &text);
  void DownloadAndInstall();
  void ViewInNotepad();

  TWebUpdate update;
  QVersionNumber current;
  QString programDir;
  QString keptFolder;
  TStep step = TStep::Welcome;
  bool started = false;
};

} // namespace tarvindo
