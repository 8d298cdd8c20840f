// The application shell's own operations that the main form's life cycle calls: rights, the
// grid views and pages, the user event log, the login and database choosers, help and reports.
#pragma once

#include "HelpServices.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QStatusBar;
class QTabBar;
class QTabWidget;
class QTextBrowser;
class QWidget;

namespace tarvindo {

struct TRuntimeContext;
class IRecordEditor;
struct TUrlapReportLinks;

class IShellServices {
 public:
  virtual ~IShellServices() = default;

  // Enables the pages and buttons by the logged-in user's rights.
  virtual void BeallitasokEngedelyezese() = 0;
  // Detaches the data sources of the main window's grid views.
  virtual void ClearGridViews() = 0;
  // Attaches the data sources of the grid views of the page being shown.
  virtual void PagesChange() = 0;
  // Before the main page control shows 'newPage'; false forbids the change. Without a sender (the
  // start-up) it applies the settings of the status bar and the tab rows.
  virtual bool PagesPageChanging(QObject *sender, QWidget *newPage) = 0;
  // Leaving the settings page.
  virtual void SetPagesChange() = 0;
  // Writes a user event (a UserEvent row of the data store).
  virtual void LogUserEvent(const QString &text) = 0;
  // The login dialog asking the password of 'userName'; nullopt when cancelled.
  virtual std::optional<QString> AskPassword(const QString &userName) = 0;
  // The file dialog of the database chooser; empty when cancelled. For a new project ('newFile')
  // it takes a name that no file has yet, otherwise it opens an existing file.
  virtual QString ChooseDbFile(const QString &initialDir, const QString &fileName, bool newFile) = 0;
  // The help handler of the windows.
  virtual void HH(const QString &keyword) = 0;
  // Brings the user manual up to date from the web server and opens it.
  virtual void DownloadHelpFile() = 0;
  // Is a newer version published? Asked once, then answered from the cache NewIs.
  virtual bool NewVersionAvailable() = 0;
  // The update wizard of the about page.
  virtual void UpdateBtnClick() = 0;
  // The system's internet connection is up.
  virtual bool IsInternetConnected() = 0;
  // The web update component's question: is a newer version published?
  virtual bool NewVersionPublished() = 0;
  // Loads the report engine's Hungarian texts.
  virtual void LoadReportLanguage() = 0;
  // Detaches the dataset of one report data link ("frxUrlapFilterT", ...).
  virtual void DetachReportDataSet(const QString &link) = 0;
  // The rights check of an operator's click on 'object' whose row asks 'required' rights, with
  // the login dialog when one is needed.
  virtual bool UserOkForComp(QWidget *object, int required) = 0;
  // WMOpenUrlap: opens the form window of that form ID.
  virtual void WMOpenUrlap(int urlapId) = 0;
};

// The shell services built so far: the login and its rights check, the password box, the database
// chooser, help with F1, the manual, the update check, the user events, the settings' post, the
// rights rules of the main window's parts and its page changes. No grid views or report engine yet.
class TBasicShellServices : public IShellServices {
 public:
  // What the page rules ask of the main form; each may be empty.
  struct TPageHooks {
    QTabWidget *Pages = nullptr;
    QTabWidget *SetPages = nullptr;
    QWidget *TerkepTab = nullptr;
    QWidget *SettingsTab = nullptr;
    QWidget *HelpTab = nullptr;
    QTabWidget *MapPages = nullptr;
    QTabBar *GrafikonPages = nullptr;
    QStatusBar *StatusBar = nullptr;
    std::function<void()> StatusInfoSizeing;
    // The settings pages in their order, those built since included.
    std::function<void()> OrderSetPages;
    // Entering the map page: the shown map page kept when the user may see it, else the first one
    // the user may see; false when there is none even after the login offered.
    std::function<bool()> EnterMapPage;
    // The main page control shows 'page' (the change allowed): the chart page's chart drawn or
    // taken away.
    std::function<void(QWidget *page)> MainPageShown;
    // After a login or logout: the shown map page kept or left for one the user may see.
    std::function<void()> KeepMapPageByRights;
  };
  void SetPageHooks(TPageHooks hooks) { pageHooks = std::move(hooks); }

  // 'window' is the parent of the dialogs. F1 in any window of the application asks HH from now on.
  TBasicShellServices(TRuntimeContext &context, QWidget &window);
  ~TBasicShellServices() override;

  // Shows the main window's pages, tabs and buttons by the logged-in user's rights and sets
  // Admin100 and Admin90.
  void BeallitasokEngedelyezese() override;
  void ClearGridViews() override {}
  // Posts the pending edits of the settings tables; an error is reported on the message line.
  void PagesChange() override;
  // Refuses a page whose tab is hidden; leaving the settings page posts and applies the settings;
  // the manual page opens the manual instead of showing.
  bool PagesPageChanging(QObject *sender, QWidget *newPage) override;
  // Posts the settings tables being edited; the user list filtered by the own level while the
  // users page shows.
  void SetPagesChange() override;
  // A UserEvent row of the data store.
  void LogUserEvent(const QString &text) override;
  // A password input box.
  std::optional<QString> AskPassword(const QString &userName) override;
  // The save dialog "Új adatbázis" for a new project file, the open dialog "Adatbázis megnyitása"
  // for an existing one.
  QString ChooseDbFile(const QString &initialDir, const QString &fileName, bool newFile) override;
  // The page "Help/" + keyword + ".html" of the program folder (the index page when the topic
  // has none), in one help window.
  void HH(const QString &keyword) override;
  QTextBrowser *HelpWindow() const;
  // A failed size query is thrown to the program's error handler, and the manual is not opened.
  void DownloadHelpFile() override;
  bool NewVersionAvailable() override;
  void UpdateBtnClick() override;
  // A default route that is up (NetworkState.h).
  bool IsInternetConnected() override;
  // The signed version file of the publisher (WebUpdate.h); false without its address.
  bool NewVersionPublished() override;
  void LoadReportLanguage() override {}
  void DetachReportDataSet(const QString &link) override;
  // The login dialog "Belépés" (UserForm.h).
  bool UserOkForComp(QWidget *object, int required) override;
  // A form data window of the form 'urlapId', shown without waiting.
  void WMOpenUrlap(int urlapId) override;
  // The report datasets the form windows bind.
  TUrlapReportLinks &UrlapReportLinks() { return *urlapReportLinks; }

 protected:
  TRuntimeContext &context;
  QWidget &window;
  QPointer<QTextBrowser> helpWindow;
  std::unique_ptr<THelpKeyFilter> helpKeys;
  std::unique_ptr<IRecordEditor> urlapEditor;
  std::unique_ptr<TUrlapReportLinks> urlapReportLinks;
  TPageHooks pageHooks;
  // The page the main page control shows since the last allowed change.
  QPointer<QWidget> shownPage;
  // Applies the status bar's and the tab rows' settings.
  void ApplyPageSettings();
  void ApplyUserListFilter();
};

} // namespace tarvindo
