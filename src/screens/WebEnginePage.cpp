/*
 * Shows web pages in a Qt WebEngine view whose pages share one profile with restricted settings.
 * WebEngineUsable tells beforehand whether the engine can run here. Navigate starts a load and
 * Finished receives its end; a failed load is followed by a second one, of the substitute text,
 * and only the end of that one is reported. The flag 'substitute' tells the two apart.
 */
#include "WebEnginePage.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <unistd.h>

namespace tarvindo {

namespace {

// Empty means that WebEngineUsable makes its real checks; a value decides the answer without them.
std::optional<bool> usableOverride;

// A file of the station asked for by a page that did not come from a file: refused, whatever
// the engine's own rules allow.
class TNoLocalFiles : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo &info) override {
    if (info.requestUrl().isLocalFile() && !info.firstPartyUrl().isLocalFile())
      info.block(true);
  }
};

// The one profile of the station's pages: nothing kept on disk, no local file for remote pages.
QWebEngineProfile *StationProfile() {
  // Built on the first call, which needs the application object to exist as its parent. Pages must
  // be gone before their profile is.
  static QWebEngineProfile *profile = [] {
    auto *p = new QWebEngineProfile(qApp);
    QWebEngineSettings *s = p->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    p->setUrlRequestInterceptor(new TNoLocalFiles(p));
    return p;
  }();
  return profile;
}

// The engine's sandbox refuses to start as root; it stays on for everyone else.
void SandboxForRoot() {
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

bool WebEngineUsable(QString *why) {
  const auto fail = [why](const QString &reason) {
    if (why)
      *why = reason;
    return false;
  };
  // An override of true skips the checks below as well, the one for the helper process included.
  if (usableOverride)
    return *usableOverride ? true : fail(QStringLiteral("kikapcsolva"));
  if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
    return fail(QStringLiteral("nincs ablakos alkalmazás"));
  const QString process =
      qEnvironmentVariableIsEmpty("QTWEBENGINE_PROCESS_PATH")
          ? QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess")
          : qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
  // False for a missing file too, so one test covers both cases.
  if (!QFileInfo(process).isExecutable())
    return fail(QStringLiteral("hiányzik: ") + process);
  return true;
}

void SetWebEngineUsable(std::optional<bool> usable) {
  usableOverride = usable;
}

TWebPage::TWebPage(QWidget *parent) : QWebEngineView(parent) {
  // Must come before the profile is made: the engine reads the variable when it starts.
  SandboxForRoot();
  setPage(new QWebEnginePage(StationProfile(), this));
  connect(this, &QWebEngineView::loadFinished, this, &TWebPage::Finished);
}

void TWebPage::Navigate(const QString &address) {
  Navigate(QUrl::fromUserInput(address.trimmed()));
}

void TWebPage::Navigate(const QUrl &url) {
  const QUrl target = address.isValid() ? address.resolved(url) : url;
  address = target;
  substitute = false;
  if (!target.isValid() || target.isEmpty()) {
    // Set before setHtml, whose own loadFinished then reaches Finished and emits NavigateComplete
    // there.
    substitute = true;
    setHtml(QStringLiteral("<p>Hibás cím: %1</p>").arg(url.toString().toHtmlEscaped()));
    return;
  }
  load(target);
}

// Handing back this view makes a link meant for a new window load here.
QWebEngineView *TWebPage::createWindow(QWebEnginePage::WebWindowType) {
  return this;
}

void TWebPage::Finished(bool ok) {
  if (substitute) {
    substitute = false;
    emit NavigateComplete();
    return;
  }
  // The engine follows clicked links and redirects without Navigate, so the address is taken from
  // the view.
  if (ok) {
    address = url();
    emit NavigateComplete();
    return;
  }
  // No signal yet: the end of the substitute's load emits it, so a failed page is reported once,
  // when its text is in place.
  substitute = true;
  setHtml(QStringLiteral("<p>Az oldal nem tölthető be: %1</p>").arg(address.toString().toHtmlEscaped()));
}

} // namespace tarvindo
