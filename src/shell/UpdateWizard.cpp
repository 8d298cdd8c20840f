/*
 * Leads the user through one update: check, list of files, news, terms, then download and install.
 * The buttons call the click handlers, and 'step' records which page is showing, so a handler
 * called at the wrong moment does nothing. Check, Download and Install of the shared 'update'
 * object run inside these handlers, which read their result on return and take the texts from
 * Info() and ErrorText(). News and terms are skipped when empty. Once the download begins there is
 * no way back: the wizard ends with a restart offer, an error, or the folder where the package was
 * kept.
 */
#include "UpdateWizard.h"

#include "StartUp.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

QPushButton *NewButton(QWidget *parent, QHBoxLayout *row, const char *name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  row->addWidget(button);
  return button;
}

} // namespace

TUpdateWizard::TUpdateWizard(TUpdateSettings settings, QVersionNumber current, QString programDir,
                             QString logPath, QWidget *parent)
    : QDialog(parent), update(std::move(settings), current, std::move(logPath)), current(current),
      programDir(std::move(programDir)) {
  setObjectName(QStringLiteral("UpdateWizard"));
  setWindowTitle(QStringLiteral("Frissít"));
  // Set before the caller gets the object, so a caller's own function assigned after construction
  // replaces it.
  Restart = [] { QuitForRestart(); };
  auto *layout = new QVBoxLayout(this);
  Message =
      new QLabel(QStringLiteral("Kattints az indít gombra és elindul a frissítések keresése ..."), this);
  Message->setObjectName(QStringLiteral("Message"));
  Message->setWordWrap(true);
  Message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  VersionLabel = new QLabel(this);
  VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
  TextBox = new QPlainTextEdit(this);
  TextBox->setObjectName(QStringLiteral("TextBox"));
  TextBox->setReadOnly(true);
  // With this policy the box shows its own actions as the context menu, in place of the standard
  // copy menu.
  TextBox->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *notepad = new QAction(QStringLiteral("View in Notepad"), TextBox);
  connect(notepad, &QAction::triggered, this, &TUpdateWizard::ViewInNotepad);
  TextBox->addAction(notepad);
  CurrentLabel = new QLabel(QStringLiteral("Aktuális mûvelet"), this);
  CurrentProgress = new QProgressBar(this);
  CurrentProgress->setObjectName(QStringLiteral("CurrentProgress"));
  TotalLabel = new QLabel(QStringLiteral("Teljes mûvelet"), this);
  TotalProgress = new QProgressBar(this);
  TotalProgress->setObjectName(QStringLiteral("TotalProgress"));
  layout->addWidget(Message);
  layout->addWidget(VersionLabel);
  layout->addWidget(TextBox, 1);
  layout->addWidget(CurrentLabel);
  layout->addWidget(CurrentProgress);
  layout->addWidget(TotalLabel);
  layout->addWidget(TotalProgress);
  auto *row = new QHBoxLayout;
  row->addStretch();
  StartBtn = NewButton(this, row, "StartBtn", QStringLiteral("Indít"));
  NextBtn = NewButton(this, row, "NextBtn", QStringLiteral("Tovább"));
  AcceptBtn = NewButton(this, row, "AcceptBtn", QStringLiteral("Elfogadom"));
  RefuseBtn = NewButton(this, row, "RefuseBtn", QStringLiteral("Visszautasítom"));
  RestartBtn = NewButton(this, row, "RestartBtn", QStringLiteral("Újraindít"));
  ExitBtn = NewButton(this, row, "ExitBtn", QStringLiteral("Kilépés"));
  CancelBtn = NewButton(this, row, "CancelBtn", QStringLiteral("Mégsem"));
  layout->addLayout(row);
  connect(StartBtn, &QPushButton::clicked, this, &TUpdateWizard::StartBtnClick);
  connect(NextBtn, &QPushButton::clicked, this, &TUpdateWizard::NextBtnClick);
  connect(AcceptBtn, &QPushButton::clicked, this, &TUpdateWizard::AcceptBtnClick);
  connect(RefuseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The dialog is closed as accepted before the restart is asked for. An empty Restart just closes
  // it.
  connect(RestartBtn, &QPushButton::clicked, this, [this] {
    accept();
    if (Restart)
      Restart();
  });
  // The text box waits for something to show, the progress widgets for DownloadAndInstall.
  TextBox->hide();
  for (QWidget *w : {static_cast<QWidget *>(CurrentLabel), static_cast<QWidget *>(CurrentProgress),
                     static_cast<QWidget *>(TotalLabel), static_cast<QWidget *>(TotalProgress)})
    w->hide();
  ShowButtons({StartBtn, CancelBtn});
  resize(520, 400);
}

void TUpdateWizard::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The zero timer starts the check from the event loop, after the show handling has returned; a
  // direct call would hold up showing the window until Check is done. 'started' keeps a second
  // show from queuing it again.
  if (AutoStart && !started)
    QTimer::singleShot(0, this, &TUpdateWizard::StartBtnClick);
}

// Sets the whole row at once: a button missing from the list is hidden, and an empty list hides
// them all.
void TUpdateWizard::ShowButtons(std::initializer_list<QPushButton *> shown) {
  for (QPushButton *b : {StartBtn, NextBtn, AcceptBtn, RefuseBtn, RestartBtn, ExitBtn, CancelBtn})
    b->setVisible(std::find(shown.begin(), shown.end(), b) != shown.end());
}

void TUpdateWizard::ShowText(const QString &title, const QString &text) {
  Message->setText(title);
  VersionLabel->clear();
  TextBox->setPlainText(text);
  TextBox->show();
}

void TUpdateWizard::StartBtnClick() {
  // The timer and the button can both lead here. The flag is not cleared again, so one wizard
  // makes one check; another try needs a new wizard.
  if (started)
    return;
  started = true;
  ShowButtons({CancelBtn});
  // The cases that break end with the exit button alone. Only a new version that has files returns
  // early, with the next button shown.
  switch (update.Check()) {
  case TWebUpdate::TCheck::NotConfigured:
    Message->setText(QStringLiteral("nem található frissítés a kiszolgálón ..."));
    break;
  case TWebUpdate::TCheck::ConnectFailed:
    Message->setText(QStringLiteral("Nem tudok kapcsolódni a frissítõ kiszolgálóhoz") + QStringLiteral("\n") +
                     update.ErrorText());
    break;
  case TWebUpdate::TCheck::BadVersionFile:
    Message->setText(QStringLiteral("nem található frissítés a kiszolgálón ...") + QStringLiteral("\n") +
                     update.ErrorText());
    break;
  case TWebUpdate::TCheck::NoNewVersion:
    Message->setText(QStringLiteral("Nem található újabb verzió."));
    break;
  case TWebUpdate::TCheck::NewVersion:
    // A newer version without files ends here; 'step' stays at Welcome, where NextBtnClick does
    // nothing.
    if (update.Info().files.empty()) {
      Message->setText(QStringLiteral("Nem található file a frissítésben."));
      break;
    }
    step = TStep::Found;
    Message->setText(QStringLiteral("Új verziót találtam") + QStringLiteral("\n") +
                     QStringLiteral("Új verzió található."));
    VersionLabel->setText(QStringLiteral("Új verzió: ") + update.Info().versionText + QStringLiteral("\n") +
                          QStringLiteral("Aktuális verzió: ") + current.toString() + QStringLiteral("\n\n") +
                          QStringLiteral("Lehetséges alkalmazás kopmponensek"));
    {
      QStringList names;
      for (const TUpdateFile &file : update.Info().files)
        names.append(file.name);
      TextBox->setPlainText(names.join(u'\n'));
      TextBox->show();
    }
    ShowButtons({NextBtn, CancelBtn});
    return;
  }
  ShowButtons({ExitBtn});
}

void TUpdateWizard::NextBtnClick() {
  // Each press shows the next page that has text. With terms but no news, Found goes straight to
  // Terms; with news only, the second press downloads; with neither, the first one does.
  if (step == TStep::Found && !update.Info().whatsNew.isEmpty()) {
    step = TStep::WhatsNew;
    ShowText(QStringLiteral("Mi az újdonság"), update.Info().whatsNew);
    ShowButtons({NextBtn, CancelBtn});
    return;
  }
  if ((step == TStep::Found || step == TStep::WhatsNew) && !update.Info().terms.isEmpty()) {
    step = TStep::Terms;
    ShowText(QStringLiteral("Szerzõdési feltétel"), update.Info().terms);
    ShowButtons({AcceptBtn, RefuseBtn});
    return;
  }
  // Terms is left out on purpose of this test: from that page only AcceptBtnClick goes on to the
  // download.
  if (step == TStep::Found || step == TStep::WhatsNew)
    DownloadAndInstall();
}

void TUpdateWizard::AcceptBtnClick() {
  // The method is public, so the step is tested here too: accepting counts only while the terms
  // are showing.
  if (step == TStep::Terms)
    DownloadAndInstall();
}

void TUpdateWizard::DownloadAndInstall() {
  // Set before the work begins, so a further call of NextBtnClick or AcceptBtnClick cannot start a
  // second download.
  step = TStep::Done;
  ShowButtons({});
  TextBox->hide();
  VersionLabel->clear();
  Message->setText(QStringLiteral("Álományok letöltése"));
  for (QWidget *w : {static_cast<QWidget *>(CurrentLabel), static_cast<QWidget *>(CurrentProgress),
                     static_cast<QWidget *>(TotalLabel), static_cast<QWidget *>(TotalProgress)})
    w->show();
  // A fresh folder of its own each time: nothing left from an earlier download is taken for
  // part of this one.
  QTemporaryDir temp(QDir(QDir::tempPath()).filePath(QStringLiteral("tarvindo-update-XXXXXX")));
  // Without a folder there is nowhere to download to, so the wizard ends before the first file.
  if (!temp.isValid()) {
    Message->setText(QStringLiteral("Failed to download updates") + QStringLiteral("\n") +
                     temp.errorString());
    ShowButtons({ExitBtn});
    return;
  }
  // Called with the position and the number of files. With index 2 of 4 the total bar stands at 2
  // of 4 and the current one at 0; the current bar knows just two states and fills when index
  // reaches count.
  const bool downloaded = update.Download(temp.path(), [this](int index, int count) {
    TotalProgress->setRange(0, count);
    TotalProgress->setValue(index);
    CurrentProgress->setRange(0, 1);
    CurrentProgress->setValue(index < count ? 0 : 1);
  });
  // Returning destroys 'temp', which deletes the folder with whatever was downloaded into it.
  if (!downloaded) {
    Message->setText(QStringLiteral("Failed to download updates") + QStringLiteral("\n") +
                     update.ErrorText() + QStringLiteral("\nSemmi sem települt."));
    ShowButtons({ExitBtn});
    return;
  }
  // The order matters: Install is not tried unless the folder probe says yes, and an empty
  // FolderWritable counts as no. After a successful install the temporary folder goes when 'temp'
  // is destroyed.
  if (FolderWritable && FolderWritable(programDir) && update.Install(temp.path(), programDir)) {
    update.Log(QStringLiteral("Frissítés kész ..."));
    Message->setText(
        QStringLiteral("Frissítés kész ...") + QStringLiteral("\n") +
        QStringLiteral("Kattints az Ujraindít gombra, hogy elinduljon a frissített alkalmazás."));
    ShowButtons({RestartBtn, ExitBtn});
    return;
  }
  // Not installed here: the checked package stays for whoever may write the program folder.
  temp.setAutoRemove(false);
  // KeptFolder() hands this path to the caller; it stays empty on the other ways out.
  keptFolder = temp.path();
  // An empty error text means that Install gave no reason, as when it was not tried, so the
  // unwritable folder is named instead.
  const QString why = update.ErrorText().isEmpty() ? QStringLiteral("A program mappája nem írható: ") +
                                                         QDir::toNativeSeparators(programDir)
                                                   : update.ErrorText();
  update.Log(why + QStringLiteral("; a csomag: ") + keptFolder);
  Message->setText(
      why +
      QStringLiteral("\nA program fájljai nem változtak. A letöltött és ellenőrzött frissítés itt "
                     "van: ") +
      QDir::toNativeSeparators(keptFolder));
  ShowButtons({ExitBtn});
}

void TUpdateWizard::ViewInNotepad() {
  // The editor reads it after this returns: the file outlives the call.
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("tarvindo-update-XXXXXX.txt")));
  file.setAutoRemove(false);
  // The text is flushed before the editor is started, since that is another process reading the
  // file from disk. If opening, writing or flushing fails, no editor is started.
  if (file.open() && file.write(TextBox->toPlainText().toUtf8()) >= 0 && file.flush())
    ShellExec(QStringLiteral("open"), file.fileName(), {}, QString(), SW_SHOWNORMAL);
}

} // namespace tarvindo
