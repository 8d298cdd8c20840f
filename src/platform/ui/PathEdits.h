// Path edits bound to a string field of a dataset's current row: an edit box with a button that
// opens the folder chooser or the file-open dialog. What the user types or picks goes straight
// into the field (putting the row into edit state); moving to another row shows its path. The
// file filters are written "Text|*.a;*.b|Text|*.c", as the table declarations give them.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace tarvindo {

class TDataSet;
class TField;

// A filter "Hangok(*.wav;*.mp3;*.ogg)|*.wav;*.mp3;*.ogg|Minden fájl (*.*)|*.*" in the form of Qt's
// file dialogs: "Hangok (*.wav *.mp3 *.ogg);;Minden fájl (*)". A pattern list already written
// in a description is replaced by the group's own; "*.*" stands for every file. Empty for an empty
// filter; a description without patterns gets "*".
QString QtFileFilter(const QString &filter);

// The common part of both edits: the data link (dataset and field name) and the edit box.
class TDbPathEdit : public QWidget {
  Q_OBJECT

 public:
  QString DataField() const { return dataField_; }
  void SetDataField(const QString &field);
  TDataSet *DataSource() const { return dataSource_; }
  // Not owned; the edit lets go of it when it is destroyed.
  void SetDataSource(TDataSet *dataSet);

  QString Text() const;
  // Sets the text as the user would: it goes into the field.
  void SetText(const QString &text);

  QLineEdit *Edit;
  QToolButton *Button;

 protected:
  explicit TDbPathEdit(QWidget *parent);
  bool eventFilter(QObject *watched, QEvent *e) override;

  // The linked field of the current row; nullptr when the link has none (no dataset, closed, no
  // such field).
  TField *LinkField() const;
  bool LinkEditing() const;
  // Puts the row into edit state when it is not yet; false (after the message) when it cannot be.
  bool EditLink();
  // The data link reports a new row or a changed field.
  virtual void DataChange(TField &field) = 0;
  // Runs on every text change, typed or picked.
  virtual void Change() = 0;
  virtual void ButtonClick() = 0;
  // Shows 'text' in the edit box without taking it as the user's change.
  void ShowText(const QString &text);
  // Writes 'text' into the field, the failure shown and the field's text shown again.
  void WriteField(TField &field, const QString &text);

  // False while the edit itself writes into the field: the change reported back is not shown.
  bool FAllowChange = true;

 private:
  void LinkChanged();
  void Exit();

  QPointer<TDataSet> dataSource_;
  QString dataField_;
  QList<QMetaObject::Connection> connections_;
  bool showing_ = false;
};

class TDbDirectoryEdit : public TDbPathEdit {
  Q_OBJECT

 public:
  explicit TDbDirectoryEdit(QWidget *parent = nullptr);

  // The folder the chooser opens in: the path of the row last shown.
  QString InitialDir() const { return initialDir_; }
  // Asks for a folder starting at 'start'; empty when none was chosen. The folder chooser unless
  // replaced.
  std::function<QString(const QString &start)> ChooseDirectory;

 protected:
  void DataChange(TField &field) override;
  void Change() override;
  void ButtonClick() override;

 private:
  QString initialDir_;
};

class TDbFilenameEdit : public TDbPathEdit {
  Q_OBJECT

 public:
  explicit TDbFilenameEdit(QWidget *parent = nullptr);

  QString FileName() const { return Text(); }
  // The file dialog's filter in the "Text|*.a;*.b" form.
  void SetFilter(const QString &filter) { filter_ = filter; }
  QString Filter() const { return filter_; }
  // Asks for a file starting at 'current' with the Qt form of 'filter'; empty when none was
  // chosen. The file-open dialog unless replaced.
  std::function<QString(const QString &current, const QString &qtFilter)> ChooseFile;

 protected:
  void DataChange(TField &field) override;
  void Change() override;
  void ButtonClick() override;

 private:
  QString filter_;
};

} // namespace tarvindo
