// The download of a picture folder from a web directory listing ("Kép letöltés"): every picture
// the listing links, and recursively those of its subfolders, written under a local folder with
// the same folder structure. Files already there are never fetched again.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QListWidget;
class QNetworkAccessManager;

namespace tarvindo {

// The progress window "Képek letöltése...": a list filling the window.
class TDownloadKepekForm : public QWidget {
  Q_OBJECT

 public:
  explicit TDownloadKepekForm(QWidget *parent = nullptr);

  // Appends 'line', selects it and repaints the list at once.
  void ItemsAdd(const QString &line);
  QListWidget *Items;
};

class TPictureDownload {
 public:
  // 'MainUrl' is the listing's base address (ending with "/"), 'savepath' the local folder the
  // pictures go to; 'itemsAdd' hears each progress line and 'showMessage' the messages the user
  // must see.
  TPictureDownload(QString MainUrl, QString savepath, std::function<void(const QString &)> itemsAdd,
                   std::function<void(const QString &)> showMessage);
  ~TPictureDownload();

  // Downloads the pictures whose extension (the link's last four characters, in lower case) occurs
  // in 'Ext' that the listing at 'Url' links, and recurses into its subfolders ("name/" links).
  // Sort links ("?"), parent links ("../") and links whose local file would lie outside savepath
  // are passed over. A failed request ends this folder's listing (the caller's goes on). Each file
  // is written under a temporary name and renamed once it is whole.
  void ParseHTMLDirectory(const QString &Url, const QString &Ext);

  QString MainUrl;
  QString savepath;
  // The longest silence of the server that a request waits through.
  int TimeoutMs = 30000;

 private:
  // The body of a GET of 'address' (percent-encoded here); throws EGetError with the reason.
  QByteArray Get(const QString &address);
  // The local path of an address under MainUrl: savepath followed by the part after MainUrl.
  QString LocalPath(const QString &address) const;

  std::function<void(const QString &)> itemsAdd;
  std::function<void(const QString &)> showMessage;
  std::unique_ptr<QNetworkAccessManager> network;
};

// The links of the "a" elements of an HTML page, as written, in document order; the page is read
// without running anything in it.
QStringList HtmlLinks(const QByteArray &page);

// "Kép letöltés": the progress window, the save dialog for the local folder (below "Képek" of the
// program folder), then the download from 'MainUrl'.
void DownloadPictures(const QString &MainUrl, QWidget *parent);

} // namespace tarvindo
