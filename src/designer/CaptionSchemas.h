// Caption schemas (table CaptionSchema, dataset CaptionSchemaT): named texts that many objects
// share. An object naming a schema in CaptionSchemaID takes its text as its Caption and, when the
// schema has one, its colour schema; a posted schema rewrites the objects at once. The settings
// page "Szövegek" lists them.
#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTableView;

namespace tarvindo {

class ILibraryPagesHost;
class TDataSet;
class TDataSetModel;
class TDm;

// ChangeCaptionSchema: every object linked to a caption schema gets that schema's Caption, and its
// ColorSchemaID as well when 'colorSchemaChanged'; one statement on the project, then the objects
// table (ControlsT) read again when it is open.
void ChangeCaptionSchema(TDm &dm, bool colorSchemaChanged);

// The settings page "Szövegek" (CaptionsTab): the schemas' grid with the colour schema chosen in
// place, and the buttons "Új szöveg séma", "Módosít" and "Töröl". While it lives it also holds the
// data module's handlers of CaptionSchemaT (BeforeInsert, BeforeEdit, AfterPost).
class TCaptionSchemaPage : public QWidget {
  Q_OBJECT

 public:
  TCaptionSchemaPage(TDm &dm, ILibraryPagesHost &host, QWidget *parent = nullptr);
  ~TCaptionSchemaPage() override;

  QTableView *CaptionsView;
  QPushButton *NewCaptionsBtn, *EditCaptionsBtn, *DelCaptionsBtn;

  void NewCaptionsBtnClick();
  void EditCaptionsBtnClick();
  void DelCaptionsBtnClick();

  // The data module's handlers.
  void CaptionSchemaTBeforeInsert();
  void CaptionSchemaTBeforeEdit();
  void CaptionSchemaTAfterPost(TDataSet &schemas);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void ShowCurrent();

  TDm &dm;
  ILibraryPagesHost &host;
  QPointer<TDataSet> schemas;
  TDataSetModel *model;
  // The edited schema's ColorSchemaID before the edit, as text (empty for a new schema).
  QString oldColorSchemaID;
};

} // namespace tarvindo
