#include "HelpServices.h"

#include "HttpFetch.h"

#include "IniFile.h"
#include "ProgramDir.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSaveFile>
#include <QWidget>

namespace tarvindo {

void SetHelpKeyword(QWidget *widget, const QString &keyword) {
  if (widget)
    widget->setProperty(kHelpKeywordProperty, keyword);
}

QString HelpKeywordOf(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    const QString keyword = w->property(kHelpKeywordProperty).toString();
    if (!keyword.isEmpty())
      return keyword;
    // A dialog owned by the main window is a window of its own: its topic is not the main one.
    if (w->isWindow())
      break;
  }
  return {};
}

void SetMainFormHelpKeywords(QWidget &mainForm) {
  static const struct {
    const char *objectName;
    const char16_t *keyword;
  } kKeywords[] = {
      {"Pages", u"általánosleírás"},
      {"TerkepTab", u"általánosleírás"},
      {"GrafikonTab", u"grafikonok"},
      {"AlarmTab", u"eseményekfül"},
      {"NevjegyTab", u"névjegyfül"},
      {"SimulatorTab", u"szimulator"},
      {"PhoneSetPage", u"telefonszámok"},
      {"EventSetPage", u"eseményfeltételekmegadása"},
      {"PLCTab", u"plc"},
      {"ValuesSetPage", u"változók"},
      {"ModemTab", u"gsmmodem"},
      {"GrafikonSetPage", u"grafikon"},
      {"MapSetPage", u"térképbeállítások"},
      {"CaptionSchemaSetPage", u"szövegsémák"},
      {"ColorSchemaSetPage", u"színsémák"},
      {"UsersSetPage", u"felhasználók"},
      {"RecipeSetPage", u"receptek"},
      {"PictureSetPage", u"képek"},
      {"EmailPage", u"email"},
      {"UrlapSetPage", u"űrlapok"},
      {"MonitorSetPage", u"adatmonitor"},
  };
  SetHelpKeyword(&mainForm, QStringLiteral("általánosleírás"));
  for (const auto &row : kKeywords)
    if (auto *page = mainForm.findChild<QWidget *>(QString::fromLatin1(row.objectName)))
      SetHelpKeyword(page, QString::fromUtf16(row.keyword));
}

QString HelpTopicPath(const QString &keyword) {
  const QDir help(ProgramPath(QStringLiteral("Help")));
  // A keyword is a topic name, never a path: one that tries to leave the folder has no page.
  const bool plainName = !keyword.isEmpty() && !keyword.contains(QLatin1Char('/')) &&
                         !keyword.contains(QLatin1Char('\\')) && !keyword.startsWith(QLatin1Char('.'));
  const QString topic = help.filePath(keyword + QStringLiteral(".html"));
  if (plainName && QFileInfo(topic).isFile())
    return topic;
  return help.filePath(QStringLiteral("index.html"));
}

bool THelpKeyFilter::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress || !help)
    return false;
  auto *key = static_cast<QKeyEvent *>(event);
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
    return false;
  auto *widget = qobject_cast<QWidget *>(watched);
  if (!widget)
    return false;
  const QString keyword = HelpKeywordOf(widget);
  if (keyword.isEmpty())
    return false;
  help(keyword);
  return true;
}

QString HelpFilePath() {
  return ProgramPath(QStringLiteral("Help/Felhasználói leírás.pdf"));
}

QString HelpFileAddress() {
  return TIniFile(ProgramIniPath())
      .ReadString(QStringLiteral("Installation"), QStringLiteral("HelpFileUrl"), QString())
      .trimmed();
}

THelpFileDownload::THelpFileDownload(QString address, QString localFile,
                                     std::function<void(const QString &)> report)
    : address(std::move(address)), localFile(std::move(localFile)), report(std::move(report)) {}

THelpFileDownload::TOutcome THelpFileDownload::Run() {
  QDir().mkpath(QFileInfo(localFile).absolutePath());
  const QFileInfo local(localFile);
  if (!local.exists())
    return Fetch();
  const THttpAnswer head = HttpRequest(THttpMethod::Head, EncodedAddress(address), timeoutMs);
  if (!head.ok || !head.contentLength) {
    errorText = QStringLiteral("A súgó fájl mérete nem kérdezhető le: ") + address + QStringLiteral(" (") +
                (head.ok ? QStringLiteral("a kiszolgáló nem adta meg") : head.errorText) +
                QStringLiteral(")");
    return TOutcome::SizeQueryFailed;
  }
  if (*head.contentLength == local.size())
    return TOutcome::UpToDate;
  report(QStringLiteral("Help fájl size nem egyforma. ") + QString::number(local.size()) +
         QStringLiteral("<>") + QString::number(*head.contentLength));
  return Fetch();
}

THelpFileDownload::TOutcome THelpFileDownload::Fetch() {
  report(QStringLiteral("Help fájl letöltése..."));
  const THttpAnswer get = HttpRequest(THttpMethod::Get, EncodedAddress(address), timeoutMs);
  QString failure = get.ok ? QString() : get.errorText;
  if (get.ok) {
    // Written beside the manual and renamed over it only when whole: a full disk or a crash
    // leaves the previous copy.
    QSaveFile file(localFile);
    if (file.open(QIODevice::WriteOnly)) {
      constexpr qsizetype kBlock = 1 << 20;
      for (qsizetype at = 0; at < get.body.size(); at += kBlock)
        if (file.write(get.body.constData() + at, qMin(kBlock, get.body.size() - at)) < 0)
          break;
    }
    if (!file.commit())
      failure = file.errorString();
  }
  if (failure.isEmpty())
    return TOutcome::Downloaded;
  report(QStringLiteral("Get. A fájlt nem sikerült letölteni. ") + address + QStringLiteral("\r\r") +
         failure);
  return TOutcome::DownloadFailed;
}

} // namespace tarvindo
