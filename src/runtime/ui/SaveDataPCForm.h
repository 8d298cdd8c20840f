// The choice of the one computer that saves the data, when several are marked.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace tarvindo {

class TConnection;
class TDataSetModel;
class TSqlTable;

class TSaveDataPCForm : public QDialog {
  Q_OBJECT

 public:
  // FormCreate: opens its own SetByPCT over every row of the table SetByPC of 'connection'.
  explicit TSaveDataPCForm(TConnection *connection, QWidget *parent = nullptr);
  ~TSaveDataPCForm() override;

  // FormClose: the window closes, whichever way, only with exactly one marked computer.
  void done(int result) override;

  // The number of rows whose SaveData is set.
  int MarkedCount();

  // F1 asks the main form's help routine.
  std::function<void(const QString &)> FormHelp;
  // True while the station is being ended (a termination signal): the window then closes on any
  // answer without a check or a question, and an edit left open is dropped.
  std::function<bool()> Ending;

  std::unique_ptr<TSqlTable> SetByPCT;
  QLabel *Label1;
  QTableView *PCGrid;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  TDataSetModel *model = nullptr;
};

// The chooser's default answer, for a station nobody can ask: of the computers marked to save in
// the table SetByPC of 'connection', the one marked first (the lowest ID) keeps its mark and the
// others lose theirs. The names of the marked computers, the one kept first; nothing is changed
// when fewer than two are marked. Throws EDatabaseError when the change cannot be stored.
QStringList KeepFirstSavingPc(TConnection &connection);

} // namespace tarvindo
