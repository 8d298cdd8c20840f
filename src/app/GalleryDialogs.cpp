#include "GalleryDialogs.h"
#include "GalleryValueDialogs.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "DmStartUp.h"
#include "DmVars.h"
#include "HintEditForm.h"
#include "MainForm.h"
#include "PolygonForm.h"
#include "ProgramDir.h"
#include "ShapeForm.h"
// The button and text dialogs
#include "ButtonForm.h"
#include "LabelForm.h"
// The bar graph, gauge and map page dialogs
#include "BarGraphForm.h"
#include "MapForm.h"
#include "MeterForm.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace tarvindo {

namespace {

// A row of Controls as the designer would hand it to a dialog.
struct TFixtureRow {
  QString Name;
  QVariantMap Fields;
};

const std::vector<TFixtureRow> &ShapeRows() {
  static const std::vector<TFixtureRow> rows = {
      {QStringLiteral("Alakzat_teglalap"),
       {{QStringLiteral("DisplayContent"), 0},
        {QStringLiteral("CaptionValue"), QStringLiteral("50")},
        {QStringLiteral("Visible"), QStringLiteral("Nincs.Ilyen")},
        {QStringLiteral("ClickOperation"), 1},
        {QStringLiteral("Hint"), QStringLiteral("A tartály szintje")}}},
      {QStringLiteral("Alakzat_cso"),
       {{QStringLiteral("DisplayContent"), 101}, {QStringLiteral("Width"), 120}}},
      {QStringLiteral("Alakzat_lampa"),
       {{QStringLiteral("DisplayContent"), 103},
        {QStringLiteral("ControlType2"), 1},
        {QStringLiteral("VarPoz"), true}}},
      {QStringLiteral("Alakzat_poligon"),
       {{QStringLiteral("DisplayContent"), 6},
        {QStringLiteral("Files"), QStringLiteral("30,0;0,100;100,100;70,0;")},
        {QStringLiteral("ClickOperation"), 3},
        {QStringLiteral("URL"), QStringLiteral("https://example.org/")}}},
  };
  return rows;
}

// The button and text dialogs: a row of each with its kind, and the dialog that edits it.
struct TKindRow {
  QString Name;
  QString ControlType;
  QVariantMap Fields;
};

const std::vector<TKindRow> &ButtonAndTextRows() {
  static const std::vector<TKindRow> rows = {
      {QStringLiteral("Gomb_lepkedo"),
       QStringLiteral("Gomb"),
       {{QStringLiteral("ClickOperation"), 0},
        {QStringLiteral("Caption"), QStringLiteral("Ki\r\nBe")},
        {QStringLiteral("CaptionValue"), QStringLiteral("Nincs.Ilyen")},
        {QStringLiteral("Rotation"), QStringLiteral("-1")}}},
      {QStringLiteral("Gomb_radiogomb"),
       QStringLiteral("Gomb"),
       {{QStringLiteral("ClickOperation"), 5}, {QStringLiteral("Fejlec"), QStringLiteral("Szivattyú")}}},
      {QStringLiteral("Gomb_recept"), QStringLiteral("Gomb"), {{QStringLiteral("ClickOperation"), 10}}},
      {QStringLiteral("Szoveg_valtozo"),
       QStringLiteral("Címke"),
       {{QStringLiteral("ControlType2"), 6},
        {QStringLiteral("Caption"), QStringLiteral("Áll\r\nJár")},
        {QStringLiteral("TextAlignment"), 2}}},
      {QStringLiteral("Szoveg_lapozo"),
       QStringLiteral("Címke"),
       {{QStringLiteral("ControlType2"), 2},
        {QStringLiteral("Caption"), QStringLiteral("Első\r\nMásodik")},
        {QStringLiteral("Files"), QStringLiteral("nincs.png")}}},
      {QStringLiteral("Szoveg_ora"),
       QStringLiteral("Címke"),
       {{QStringLiteral("ControlType2"), 8}, {QStringLiteral("Caption"), QStringLiteral("HH:NN")}}},
  };
  return rows;
}

// The bar graph, gauge and map page dialogs: a bar graph row of each kind.
const std::vector<TFixtureRow> &BarGraphRows() {
  static const std::vector<TFixtureRow> rows = {
      {QStringLiteral("Szintjelzo_allithato"),
       {{QStringLiteral("DisplayContent"), 1},
        {QStringLiteral("Alignment"), 2},
        {QStringLiteral("CaptionValue"), QStringLiteral("Nincs.Ilyen*2")},
        {QStringLiteral("Sectors"), true},
        {QStringLiteral("ScaleTicks"), true},
        {QStringLiteral("Rights"), 5}}},
      {QStringLiteral("Szintjelzo_ugras"),
       {{QStringLiteral("DisplayContent"), 0},
        {QStringLiteral("Alignment"), 0},
        {QStringLiteral("ReadOnly"), true},
        {QStringLiteral("ClickOperation"), 3},
        {QStringLiteral("URL"), QStringLiteral("https://example.org/")}}},
  };
  return rows;
}

const std::vector<TFixtureRow> &GaugeRows() {
  static const std::vector<TFixtureRow> rows = {
      {QStringLiteral("Meroora_szektorok"),
       {{QStringLiteral("StartAngle"), 120},
        {QStringLiteral("EndAngle"), 420},
        {QStringLiteral("Sectors"), true},
        {QStringLiteral("ScaleTicks"), true},
        {QStringLiteral("Karima"), true},
        {QStringLiteral("MajorTicks"), 6},
        {QStringLiteral("MinorTicks"), 2},
        {QStringLiteral("XIncrement"), 8},
        {QStringLiteral("SectorLoLo"), QStringLiteral("60")},
        {QStringLiteral("SectorLow"), QStringLiteral("80")},
        {QStringLiteral("SectorHi"), QStringLiteral("90")},
        {QStringLiteral("SectorHiHi"), QStringLiteral("95")},
        {QStringLiteral("SectorColorLoLo"), 0x00FF00},
        {QStringLiteral("SectorColorHiHi"), 0x0000FF},
        {QStringLiteral("Rights"), 3}}},
      {QStringLiteral("Meroora_ugras"),
       {{QStringLiteral("StartAngle"), 180},
        {QStringLiteral("EndAngle"), 360},
        {QStringLiteral("ReadOnly"), true},
        {QStringLiteral("ClickOperation"), 1},
        {QStringLiteral("CaptionValueMax"), QStringLiteral("Nincs.Ilyen")}}},
  };
  return rows;
}

class TGallery {
 public:
  explicit TGallery(QString folder) : folder(std::move(folder)) {}

  int Run() {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    DmVars() = TDmVars();
    TDm dm;
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    if (!DataModuleCreate(dm, hooks)) {
      std::fprintf(stderr, "A próbaprojekt nem indult el.\n");
      return 1;
    }
    TMainForm form;
    form.Arguments.clear();
    TDmData data(dm);
    form.SetData(&data);
    if (!folder.isEmpty() && !QDir().mkpath(folder)) {
      std::fprintf(stderr, "A mappa nem hozható létre: %s\n", qPrintable(folder));
      return 1;
    }
    TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
    QSqlQuery maps = dm.Connection.Exec(QStringLiteral("SELECT MIN(ID) FROM Maps"));
    const QVariant map = maps.next() ? maps.value(0) : QVariant();
    for (const TFixtureRow &row : ShapeRows()) {
      controls.Append();
      controls.FieldByName("MapID").SetValue(map);
      controls.FieldByName("ControlType").SetAsString(QStringLiteral("Alakzat"));
      controls.FieldByName("Xpoz").SetAsInteger(40);
      controls.FieldByName("YPoz").SetAsInteger(40);
      controls.FieldByName("Width").SetAsInteger(100);
      controls.FieldByName("Height").SetAsInteger(100);
      for (auto f = row.Fields.cbegin(); f != row.Fields.cend(); ++f)
        controls.FieldByName(f.key()).SetValue(f.value());
      ShowShapeForm(dm, form, row.Name);
      controls.Cancel();
    }
    // The button and text dialogs
    for (const TKindRow &row : ButtonAndTextRows()) {
      controls.Append();
      controls.FieldByName("MapID").SetValue(map);
      controls.FieldByName("ControlType").SetAsString(row.ControlType);
      controls.FieldByName("Xpoz").SetAsInteger(40);
      controls.FieldByName("YPoz").SetAsInteger(40);
      controls.FieldByName("Width").SetAsInteger(120);
      controls.FieldByName("Height").SetAsInteger(40);
      for (auto f = row.Fields.cbegin(); f != row.Fields.cend(); ++f)
        controls.FieldByName(f.key()).SetValue(f.value());
      if (row.ControlType == QStringLiteral("Gomb")) {
        TButtonForm dialog(dm, form.PropertyDialogHost());
        ShowKindDialog(dialog, *dialog.Pages, row.Name);
      } else {
        TLabelForm dialog(dm, form.PropertyDialogHost());
        ShowKindDialog(dialog, *dialog.Pages, row.Name);
      }
      controls.Cancel();
    }
    // The bar graph, gauge and map page dialogs
    for (const TFixtureRow &row : BarGraphRows()) {
      controls.Append();
      controls.FieldByName("MapID").SetValue(map);
      controls.FieldByName("ControlType").SetAsString(QStringLiteral("5"));
      controls.FieldByName("Xpoz").SetAsInteger(40);
      controls.FieldByName("YPoz").SetAsInteger(40);
      controls.FieldByName("Width").SetAsInteger(60);
      controls.FieldByName("Height").SetAsInteger(160);
      for (auto f = row.Fields.cbegin(); f != row.Fields.cend(); ++f)
        controls.FieldByName(f.key()).SetValue(f.value());
      TBarGraphForm dialog(dm, form.PropertyDialogHost());
      ShowKindDialog(dialog, *dialog.Pages, row.Name);
      controls.Cancel();
    }
    for (const TFixtureRow &row : GaugeRows()) {
      controls.Append();
      controls.FieldByName("MapID").SetValue(map);
      controls.FieldByName("ControlType").SetAsString(QStringLiteral("7"));
      controls.FieldByName("Xpoz").SetAsInteger(40);
      controls.FieldByName("YPoz").SetAsInteger(40);
      controls.FieldByName("Width").SetAsInteger(140);
      controls.FieldByName("Height").SetAsInteger(140);
      for (auto f = row.Fields.cbegin(); f != row.Fields.cend(); ++f)
        controls.FieldByName(f.key()).SetValue(f.value());
      TMeterForm dialog(dm, form.PropertyDialogHost());
      ShowKindDialog(dialog, *dialog.Pages, row.Name);
      controls.Cancel();
    }
    {
      // A new page, as "Új oldal" opens it.
      TDataSet &maps = dm.DataSet(QStringLiteral("MapsT"));
      maps.Append();
      maps.FieldByName("MapName").SetAsString(QStringLiteral("Kazánház"));
      maps.FieldByName("Rights").SetAsInteger(10);
      maps.FieldByName("OnlyPopup").SetAsBoolean(true);
      TMapForm dialog(dm);
      if (folder.isEmpty()) {
        dialog.exec();
      } else {
        dialog.show();
        QApplication::processEvents();
        Save(dialog.grab(), QStringLiteral("Terkep_oldal_1"));
        dialog.reject();
      }
      if (maps.State() == TDataSetState::Insert)
        maps.Cancel();
    }
    // The value display's and the picture's dialogs.
    std::function<void(const QPixmap &, const QString &)> save;
    if (!folder.isEmpty())
      save = [this](const QPixmap &shot, const QString &name) { Save(shot, name); };
    ShowValueDialogs(dm, form, map, save);
    SetProgramDir(QString());
    return failed == 0 ? 0 : 1;
  }

 private:
  void ShowShapeForm(TDm &dm, TMainForm &form, const QString &name) {
    TShapeForm dialog(dm, form.PropertyDialogHost());
    if (folder.isEmpty()) {
      dialog.exec();
      return;
    }
    dialog.show();
    QApplication::processEvents();
    for (int i = 0; i < dialog.Pages->count(); ++i) {
      dialog.Pages->setCurrentIndex(i);
      QApplication::processEvents();
      Save(dialog.grab(), QStringLiteral("%1_%2").arg(name).arg(i + 1));
    }
    if (dialog.PolygonForm && dialog.PolygonForm->isVisible())
      Save(dialog.PolygonForm->grab(), name + QStringLiteral("_szerkeszto"));
    THintEditForm hint(dm.DataSet(QStringLiteral("ControlsT")), &dialog);
    hint.show();
    QApplication::processEvents();
    Save(hint.grab(), name + QStringLiteral("_sugo"));
    hint.reject();
    dialog.reject();
  }

  // Shows a dialog, or writes a picture of each of its tabs.
  void ShowKindDialog(QDialog &dialog, QTabWidget &pages, const QString &name) {
    if (folder.isEmpty()) {
      dialog.exec();
      return;
    }
    dialog.show();
    QApplication::processEvents();
    for (int i = 0; i < pages.count(); ++i) {
      pages.setCurrentIndex(i);
      QApplication::processEvents();
      Save(dialog.grab(), QStringLiteral("%1_%2").arg(name).arg(i + 1));
    }
    dialog.reject();
  }

  void Save(const QPixmap &shot, const QString &name) {
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (shot.isNull() || !shot.save(file)) {
      std::fprintf(stderr, "A kép nem írható: %s\n", qPrintable(file));
      ++failed;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }

  QString folder;
  QTemporaryDir dir;
  int failed = 0;
};

} // namespace

int DialogGallery(const QString &folder) {
  return TGallery(folder).Run();
}

} // namespace tarvindo
