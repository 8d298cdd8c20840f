// The users' pages of the main window: the settings sub-page "Felhasználók" (the user list with
// its buttons, the user groups' buttons) and the tab "Felhasználók" of the events page (the user
// event log). Built over one data module; every action checks the logged-in user's rights itself,
// whatever buttons are shown.
#pragma once

#include <QPointer>
#include <QWidget>

class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tarvindo {

class IDmData;
class IRecordEditor;
class TDataSet;
class TDataSetModel;
class TDm;
struct TCoreContext;

// "Felhasználók" of the settings pages. The grid lists every user, barred ones too: UserT's login
// filter is off while the page shows and on again when it is left.
class TUserSetPage : public QWidget {
  Q_OBJECT

 public:
  TUserSetPage(TCoreContext &context, TDm &dm, IRecordEditor &editor, QWidget *parent = nullptr);
  ~TUserSetPage() override;

  QTableView *UserGrid;
  QPushButton *NewUserBtn;
  QPushButton *ModUserBtn;
  QPushButton *UserAccessDeniedBtn;
  QPushButton *NewUserGroupBtn;
  QPushButton *ModUserGroupBtn;

  // "Új Felhasználó": a new row in the user data dialog; posted and the list read again on OK.
  void NewUserBtnClick();
  // "Módosít": the current user in the dialog.
  void ModUserBtnClick();
  // "Tiltás": bars the current user, or gives a barred one back.
  void UserAccessDeniedBtnClick();
  // "Új csoport" and its "Módosít": the record editor on UserGroupT.
  void NewUserGroupBtnClick();
  void ModUserGroupBtnClick();
  // The user groups' buttons from level 90.
  void ApplyRights();

 protected:
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;

 private:
  // The user list's login filter on, or the page's own (UserListFilter); the table reopened when
  // the filter changes.
  void SetLoginFilter(bool on);
  // Whether the logged-in user may change the current row; reported when not.
  bool MayEditUsers();
  bool MayEditCurrentUser();
  bool Refuse();
  // The user data dialog over the row in insert or edit state; posts on OK, else cancels.
  bool EditUser();

  TCoreContext &context;
  TDm &dm;
  IRecordEditor &editor;
  TDataSetModel *rows;
};

// The tab "Felhasználók" of the events page: UserEventT newest first, with the name of the user of
// each row, and the panel "Rekord törlése", "Az összes törlése" for users of level 90 and above.
class TUserEventPage : public QWidget {
  Q_OBJECT

 public:
  // 'messageTarget' receives WM_EnterDesign before the whole log is deleted.
  TUserEventPage(TCoreContext &context, TDm &dm, QObject *messageTarget, QWidget *parent = nullptr);
  ~TUserEventPage() override;

  QTableView *UserEventGrid;
  QWidget *UserEventPanel;
  QPushButton *UserEventRecordDelBtn;
  QPushButton *UserEventsDelBtn;
  QPushButton *UserEventPrintBtn; // "Nyomtat"
  QPushButton *UserEventExcelBtn; // "Excel"

  // The save dialog: gets the proposed file, answers the chosen one or empty for cancel.
  std::function<QString(const QString &proposed)> AskFileName;
  // The print preview of the pages 'paint' draws on 'printer'.
  std::function<void(QPrinter &printer, const std::function<void(QPrinter *)> &paint)> PrintPreview;
  // Opens an exported workbook with the desktop's program for it.
  std::function<void(const QString &file)> OpenFile;
  // "Nyomtat": the grid's print preview on A4 portrait, margins of 12.7 mm.
  void UserEventPrintBtnClick();
  // "Excel": every row of the grid into an .xlsx workbook, then opened.
  void UserEventExcelBtnClick();

  // The panel follows the logged-in user's rights.
  void ApplyRights();
  // "Rekord törlése": the current row goes at once.
  void UserEventRecordDelBtnClick();
  // "Az összes törlése": design mode, "Biztos?", then every row of the data store's log.
  void UserEventsDelBtnClick();

 protected:
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;

 private:
  bool Allowed();
  void Bind(bool on);
  // The rows in sight take the height of their text; the whole log is never measured.
  void FitVisibleRows();

  TCoreContext &context;
  TDm &dm;
  QObject *messageTarget;
  TDataSetModel *rows = nullptr; // while shown
};

// The filter of the user list while the users' page is shown: "Rights<" + the logged-in user's
// level ("Rights<0" with nobody logged in), none for level 100.
QString UserListFilter(IDmData *data);
// Puts that filter on 'users' ('usersPage'), or the login's filter of users not barred; the table
// is reopened only when its filter changes.
void SetUserListFilter(TDataSet &users, IDmData *data, bool usersPage);

// Both pages over 'dm': the settings page appended to 'setPages', the log tab to 'eventTabs' (the
// events page's tabs; none when nullptr). Destroying it takes both away.
class TUserPages {
 public:
  TUserPages(TCoreContext &context, TDm &dm, IRecordEditor &editor, QTabWidget &setPages,
             QTabWidget *eventTabs, QObject *messageTarget);
  ~TUserPages();
  TUserPages(const TUserPages &) = delete;
  TUserPages &operator=(const TUserPages &) = delete;

  TUserSetPage *SetPage() const { return setPage; }
  TUserEventPage *EventPage() const { return eventPage; }
  // The settings page is offered from level 90, or from 50 with UsersEditUsers; the groups'
  // buttons and the log's panel from 90.
  void ApplyRights();

 private:
  TCoreContext &context;
  QTabWidget &setPages;
  QPointer<TUserSetPage> setPage;
  QPointer<TUserEventPage> eventPage;
};

} // namespace tarvindo
