// The map page dialog ("Térkép oldal adatai"): the name, colour, user group, rights, kind and
// place of one map page, the current row of MapsT. Unlike the object dialogs it posts the row on
// OK and cancels it on any other close.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace tarvindo {

class TColorCombo;
class TDataSet;
class TDm;
class TLookupCombo;
class TRowBinder;

class TMapForm : public QDialog {
  Q_OBJECT

 public:
  // 'MapsT' is in insert or edit state; the caller frees the dialog afterwards.
  TMapForm(TDm &dm, QWidget *parent = nullptr);
  ~TMapForm() override;

  TDataSet &MapsT;
  QLineEdit *FejlecEdit;        // "Fejléc" -> MapName
  TColorCombo *ColorCombo;      // "Háttérszín" -> Color
  TLookupCombo *UserGroupCombo; // "Felhasználók" -> UserGroup
  QLineEdit *RightsEdit;        // "Jogosultság" -> Rights
  QCheckBox *OnlyTreeRootCheck; // "Csak a térképfában, nincs hozzá térkép"
  QCheckBox *OnlyPopupCheck;    // "Csak felbukkanó, térkép lapon nem látszik"
  QCheckBox *NoClosePopupCheck; // "Ne lehessen bezárni, mindig kint legyen"
  QPushButton *OkBtn;
  QPushButton *CancelBtn;
  // Help by keyword.
  std::function<void(const QString &keyword)> Help;
  static QString HelpKeyword() { return QStringLiteral("térképoldallétrehozása"); }

  // "Csak felbukkanó" and "Csak a térképfában" changed: which boxes are available.
  void cxDBCheckBox1PropertiesEditValueChanged();
  void cxDBCheckBox3PropertiesEditValueChanged();

  // FormClose: OK checks and posts, a refused post keeps the dialog open; anything else cancels.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  // "Jogosultság" into Rights; false, after telling, when it is no whole number.
  bool StoreRights();

  TRowBinder *binder;
};

} // namespace tarvindo
