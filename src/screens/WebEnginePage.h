// The web page object of map pages on a real browser engine (Qt WebEngine): pages run their scripts
// and load their pictures and style sheets; a clicked link, one meant for a new window too, opens
// in the same object. A page from the network reads no file of the station. A page that does not
// load shows the object's substitute text.
#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <optional>

namespace tarvindo {

class TWebPage : public QWebEngineView {
  Q_OBJECT

 public:
  explicit TWebPage(QWidget *parent = nullptr);

  // Loads 'address'; a relative address is taken from the page shown.
  void Navigate(const QString &address);
  void Navigate(const QUrl &url);

  // The address of the page shown (or being loaded).
  QUrl Address() const { return address; }

 signals:
  // A load has ended, shown or failed.
  void NavigateComplete();

 protected:
  QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

 private:
  void Finished(bool ok);

  QUrl address;
  // The substitute text is being shown: its own load ends nothing more.
  bool substitute = false;
};

// Whether the browser engine can serve this program: built in, a widget application, and its helper
// process installed. When not, 'why' tells the reason. Tests may decide it with
// SetWebEngineUsable.
bool WebEngineUsable(QString *why = nullptr);
void SetWebEngineUsable(std::optional<bool> usable);

} // namespace tarvindo
