#include "Chooser.h"

#include "Construction.h"
#include "ControlRows.h"
#include "DataSet.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "PictureLoad.h"
#include "Screens.h"
#include "UserEvent.h"
#include "Vars.h"

#include <QBitmap>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

QPointer<TLegorduloForm> chooser;

constexpr int kRowHeight = 36;

// The row's 32 × 32 picture: the file stretched, transparent in the colour of its bottom-left
// pixel; or the row's number in black bold on money green.
QPixmap RowPicture(TScreens &screens, const QString &file, int i) {
  QImage image;
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    try {
      image = LoadControlPicture(screens.PictureSources(), file);
    } catch (...) {
      image = QImage();
    }
  }
  if (!image.isNull()) {
    QPixmap pixmap = QPixmap::fromImage(image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                            .convertToFormat(QImage::Format_RGB32));
    pixmap.setMask(pixmap.createMaskFromColor(pixmap.toImage().pixelColor(0, 31), Qt::MaskInColor));
    return pixmap;
  }
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(0xC0, 0xDC, 0xC0));
  QPainter p(&pixmap);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(26);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(8, 3, 32, 32), Qt::AlignLeft | Qt::AlignTop, QString::number(i));
  return pixmap;
}

} // namespace

TLegorduloForm *Legordulo() {
  return chooser;
}

TLegorduloForm::TLegorduloForm(TScreens &screens)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), screens(&screens) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Legördúlő menü"));
  MenuGrid = new QTableWidget(0, 3, this);
  MenuGrid->horizontalHeader()->hide();
  MenuGrid->verticalHeader()->setFixedWidth(20);
  MenuGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  MenuGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  MenuGrid->setColumnWidth(0, 50);
  MenuGrid->setColumnWidth(1, 160);
  MenuGrid->setColumnHidden(2, true);
  MenuGrid->setIconSize(QSize(32, 32));
  MenuGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MenuGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MenuGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MenuGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  MenuGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MenuGrid);
  connect(MenuGrid, &QTableWidget::cellClicked, this, [this](int row, int) { MenuViewCellClick(row); });
}

void TLegorduloForm::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Clicking elsewhere closes the chooser without writing.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
    close();
}

void TLegorduloForm::MenuViewCellClick(int row) {
  if (screens && row >= 0 && row < MenuGrid->rowCount()) {
    try {
      TRuntimeContext &runtime = screens->Context().Runtime;
      if (!VarItem) {
        TControlRows rows(runtime.Data ? runtime.Data->Connection() : nullptr);
        rows.Load(QStringLiteral("select * from controls where id=?"), {Tag});
        if (!rows.IsEmpty())
          VarItem = runtime.Vars.GetVarByName(rows.FieldByName("CaptionValue").AsString());
      }
      if (TVar *v = VarItem) {
        const int value = int(quint16(MenuGrid->item(row, 2)->data(Qt::DisplayRole).toInt()));
        LogUserValueChange(runtime, QStringLiteral("Menü gomb választás"), value, v->AsDouble(),
                           v->LongName(), MenuGrid->item(row, 1)->text());
        screens->Host().WritePLC(v->PlcID, v->FCode, v->WrModbusWordNo, v->VType == 1 ? v->BitNo : -1, value);
      }
    } catch (...) {
      screens->Context().Runtime.Errors.WErrorInfo(CurrentExceptionText());
    }
  }
  close();
}

void OpenLegordulo(TScreens &screens, QWidget *button, TDataSet &row) {
  auto *form = new TLegorduloForm(screens);
  chooser = form;
  form->Tag = row.FieldByName("ID").AsInteger();
  form->VarItem = screens.Context().Runtime.Vars.GetVarByName(row.FieldByName("CaptionValue").AsString());
  if (!form->VarItem) {
    form->deleteLater();
    return;
  }
  const QStringList captions = MemoLines(row.FieldByName("Caption").AsString());
  const QStringList files = MemoLines(row.FieldByName("Files").AsString());
  const int n = int(std::max(captions.size(), files.size()));
  form->MenuGrid->setRowCount(n);
  for (int i = 0; i < n; ++i) {
    auto *picture = new QTableWidgetItem;
    picture->setData(Qt::DecorationRole, RowPicture(screens, files.value(i), i));
    form->MenuGrid->setItem(i, 0, picture);
    form->MenuGrid->setItem(i, 1, new QTableWidgetItem(captions.value(i)));
    auto *value = new QTableWidgetItem;
    value->setData(Qt::DisplayRole, i);
    form->MenuGrid->setItem(i, 2, value);
  }
  const int width = 20 + 50 + 160 + 2;
  const int height = n * 37 + 2;
  form->resize(width, height);
  QPoint at = button->mapToGlobal(QPoint(20, 20));
  const QRect screen = (button->screen() ? button->screen() : QGuiApplication::primaryScreen())->geometry();
  if (at.y() + height > screen.bottom() + 1)
    at.setY(screen.height() - height);
  if (at.x() + width > screen.right() + 1)
    at.setX(screen.width() - width);
  form->move(at);
  const qint64 current = form->VarItem->AsInteger();
  if (current >= 0 && current < n)
    form->MenuGrid->selectRow(int(current));
  form->show();
  form->activateWindow();
}

} // namespace tarvindo
