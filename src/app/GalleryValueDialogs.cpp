#include "GalleryValueDialogs.h"

#include "DataSet.h"
#include "Dm.h"
#include "ImageForm.h"
#include "MainForm.h"
#include "ValueForm.h"
#include "VarsFromDm.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

namespace tarvindo {

namespace {

// A variable of the project's first PLC whose values the first value display shares.
void AddVariable(TDm &dm, TMainForm &form) {
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  QSqlQuery plc = dm.Connection.Exec(QStringLiteral("SELECT MIN(ID) FROM Plc"));
  if (!vs.Active() || !plc.next() || plc.value(0).isNull())
    return;
  vs.Append();
  vs.FieldByName("PlcID").SetValue(plc.value(0));
  vs.FieldByName("Block").SetAsString(QStringLiteral("Tartaly"));
  vs.FieldByName("ValueName").SetAsString(QStringLiteral("Szint"));
  vs.FieldByName("LongName").SetAsString(QStringLiteral("Tartaly.Szint"));
  vs.FieldByName("TypeI").SetAsInteger(2);
  vs.FieldByName("FCode").SetAsInteger(3);
  vs.FieldByName("WordNo").SetAsInteger(100);
  vs.FieldByName("SaveFlag").SetAsInteger(-1);
  vs.FieldByName("Minimum").SetAsString(QStringLiteral("0"));
  vs.FieldByName("Maximum").SetAsString(QStringLiteral("100"));
  vs.FieldByName("VarType").SetAsInteger(-2);
  vs.FieldByName("Suffix").SetAsString(QStringLiteral(" %"));
  vs.FieldByName("ReadOnly").SetAsBoolean(true);
  vs.Post();
  SyncVarsWithValuesSets(form.Vars, dm);
}

void AppendRow(TDataSet &controls, const QVariant &map, const QString &type, const QVariantMap &fields) {
  controls.Append();
  controls.FieldByName("MapID").SetValue(map);
  controls.FieldByName("ControlType").SetAsString(type);
  controls.FieldByName("Xpoz").SetAsInteger(40);
  controls.FieldByName("YPoz").SetAsInteger(40);
  controls.FieldByName("Width").SetAsInteger(120);
  controls.FieldByName("Height").SetAsInteger(40);
  for (auto f = fields.cbegin(); f != fields.cend(); ++f)
    controls.FieldByName(f.key()).SetValue(f.value());
}

template <typename Dialog>
void Show(Dialog &dialog, QTabWidget *pages, const QString &name,
          const std::function<void(const QPixmap &, const QString &)> &save) {
  if (!save) {
    dialog.exec();
    return;
  }
  dialog.show();
  QApplication::processEvents();
  if (!pages) {
    save(dialog.grab(), name);
  } else {
    for (int i = 0; i < pages->count(); ++i) {
      if (!pages->isTabVisible(i))
        continue;
      pages->setCurrentIndex(i);
      QApplication::processEvents();
      save(dialog.grab(), QStringLiteral("%1_%2").arg(name).arg(i + 1));
    }
  }
  dialog.reject();
}

} // namespace

void ShowValueDialogs(TDm &dm, TMainForm &form, const QVariant &map,
                      const std::function<void(const QPixmap &, const QString &)> &save) {
  TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
  AddVariable(dm, form);
  const QVariantMap own{{QStringLiteral("Minimum"), QStringLiteral("0")},
                        {QStringLiteral("Maximum"), QStringLiteral("100")},
                        {QStringLiteral("ValueFormat"), -2},
                        {QStringLiteral("UtoTag"), QStringLiteral(" %")},
                        {QStringLiteral("ReadOnly"), true}};
  const std::pair<QString, QVariantMap> values[] = {
      {QStringLiteral("Ertek_valtozoval"),
       [&] {
         QVariantMap f = own;
         f.insert(QStringLiteral("CaptionValue"), QStringLiteral("Tartaly.Szint"));
         f.insert(QStringLiteral("Fejlec"), QStringLiteral("Szint"));
         f.insert(QStringLiteral("TextAlignment"), 0x22);
         f.insert(QStringLiteral("ClickOperation"), 1);
         return f;
       }()},
      {QStringLiteral("Ertek_interpolalt"),
       {{QStringLiteral("CaptionValue"), QStringLiteral("Nincs.Ilyen")},
        {QStringLiteral("Alignment"), 8},
        {QStringLiteral("TextAlignment"), 0x31},
        {QStringLiteral("ReadOnly"), false},
        {QStringLiteral("Rights"), 20}}},
  };
  for (const auto &[name, fields] : values) {
    AppendRow(controls, map, QStringLiteral("4"), fields);
    TValueForm dialog(dm, form.PropertyDialogHost());
    Show(dialog, dialog.Pages, name, save);
    controls.Cancel();
  }

  // Two pictures drawn for the occasion, the first with a transparent colour.
  QTemporaryDir pictures;
  QStringList lines;
  for (int i = 0; i < 2; ++i) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(i == 0 ? Qt::white : Qt::darkCyan);
    QPainter p(&picture);
    p.setBrush(i == 0 ? Qt::red : Qt::yellow);
    p.drawEllipse(8, 4, 48, 40);
    p.end();
    const QString path = QDir(pictures.path()).filePath(QStringLiteral("kep%1.png").arg(i + 1));
    picture.save(path);
    lines << path + QLatin1Char(';') + (i == 0 ? QStringLiteral("16777215") : QString());
  }
  AppendRow(controls, map, QStringLiteral("6"),
            {{QStringLiteral("Caption"), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")},
             {QStringLiteral("CaptionValue"), QStringLiteral("-1")},
             {QStringLiteral("ClickOperation"), 5},
             {QStringLiteral("Width"), 64},
             {QStringLiteral("Height"), 48}});
  {
    TImageForm dialog(dm, form.PropertyDialogHost(), form.Screens().Lists().PictureList);
    Show(dialog, nullptr, QStringLiteral("Kep"), save);
  }
  controls.Cancel();
}

} // namespace tarvindo
