#include "DataEditors.h"

#include "DataSetModel.h"
#include "DisplayFormat.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tarvindo {

// --- TNumberEdit ---------------------------------------------------------------------------------

TNumberEdit::TNumberEdit(QWidget *parent) : QLineEdit(parent), min_(-DBL_MAX), max_(DBL_MAX) {
  connect(this, &QLineEdit::textEdited, this, &TNumberEdit::TextEdited);
  connect(this, &QLineEdit::editingFinished, this, &TNumberEdit::Finished);
}

void TNumberEdit::SetLimits(double min, double max) {
  min_ = min;
  max_ = max;
}

void TNumberEdit::SetDisplayFormat(const QString &format) {
  format_ = format;
  const qsizetype dot = format.indexOf(QLatin1Char('.'));
  decimals_ = dot < 0 ? 0 : int(format.size() - dot - 1);
  SetValue(value_);
}

void TNumberEdit::SetSpinButtons(bool on) {
  if (on == (up_ != nullptr))
    return;
  if (!on) {
    delete up_;
    delete down_;
    up_ = down_ = nullptr;
    return;
  }
  down_ = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  up_ = addAction(style()->standardIcon(QStyle::SP_ArrowUp), QLineEdit::TrailingPosition);
  connect(up_, &QAction::triggered, this, [this] { StepBy(1); });
  connect(down_, &QAction::triggered, this, [this] { StepBy(-1); });
}

std::optional<double> TNumberEdit::Parse(const QString &text) const {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return std::nullopt;
  return v;
}

double TNumberEdit::Rounded(double v) const {
  if (decimals_ < 0)
    return v;
  const double scale = std::pow(10.0, decimals_);
  // nearbyint: a half to the even neighbour, as every rounding of the program.
  return std::nearbyint(v * scale) / scale;
}

QString TNumberEdit::Shown(const QVariant &v) const {
  if (v.isNull())
    return QString();
  if (format_.isEmpty())
    return FloatToStrDot(v.toDouble());
  return FormatNumber(v.toDouble(), format_);
}

void TNumberEdit::SetValue(const QVariant &v) {
  value_ = v.isNull() ? QVariant() : QVariant(v.toDouble());
  const QString text = Shown(value_);
  if (text != this->text())
    setText(text);
}

void TNumberEdit::Take(const QVariant &v) {
  const bool changed = v != value_;
  SetValue(v);
  if (changed)
    emit ValueEdited();
}

void TNumberEdit::TextEdited(const QString &text) {
  if (text.trimmed().isEmpty()) {
    if (!value_.isNull()) {
      value_ = QVariant();
      emit ValueEdited();
    }
    return;
  }
  const std::optional<double> v = Parse(text);
  if (!v || *v < min_ || *v > max_)
    return; // not a value yet
  if (QVariant(*v) != value_) {
    value_ = *v;
    emit ValueEdited();
  }
}

void TNumberEdit::Finished() {
  if (text().trimmed().isEmpty()) {
    Take(QVariant());
    return;
  }
  const std::optional<double> v = Parse(text());
  if (!v) {
    SetValue(value_);
    return;
  }
  Take(Rounded(std::clamp(*v, min_, max_)));
}

void TNumberEdit::StepBy(int steps) {
  if (isReadOnly())
    return;
  const double from = value_.isNull() ? (min_ > -DBL_MAX ? min_ : 0.0) - steps * step_ : value_.toDouble();
  Take(Rounded(std::clamp(from + steps * step_, min_, max_)));
}

void TNumberEdit::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    StepBy(e->key() == Qt::Key_Up ? 1 : -1);
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TNumberEdit::wheelEvent(QWheelEvent *e) {
  if (!hasFocus() || e->angleDelta().y() == 0) {
    QLineEdit::wheelEvent(e);
    return;
  }
  StepBy(e->angleDelta().y() > 0 ? 1 : -1);
  e->accept();
}

// --- TColorCombo ---------------------------------------------------------------------------------

namespace {

struct TNamedColour {
  const char *name;
  int colour; // 0x00BBGGRR
};

const TNamedColour kColours[] = {
    {"Fekete", 0x000000},   {"Bordó", 0x000080}, {"Zöld", 0x008000},        {"Olajzöld", 0x008080},
    {"Sötétkék", 0x800000}, {"Lila", 0x800080},  {"Kékeszöld", 0x808000},   {"Szürke", 0x808080},
    {"Ezüst", 0xC0C0C0},    {"Piros", 0x0000FF}, {"Világoszöld", 0x00FF00}, {"Sárga", 0x00FFFF},
    {"Kék", 0xFF0000},      {"Bíbor", 0xFF00FF}, {"Világoskék", 0xFFFF00},  {"Fehér", 0xFFFFFF},
};

QColor RgbOf(int colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QIcon Swatch(int colour) {
  QPixmap p(16, 12);
  p.fill(RgbOf(colour));
  QPainter painter(&p);
  painter.setPen(Qt::black);
  painter.drawRect(p.rect().adjusted(0, 0, -1, -1));
  return QIcon(p);
}

} // namespace

TColorCombo::TColorCombo(QWidget *parent) : QComboBox(parent) {
  for (const TNamedColour &c : kColours)
    addItem(Swatch(c.colour), QString::fromUtf8(c.name), c.colour);
  standardCount_ = count();
  addItem(QString()); // another value
  addItem(QStringLiteral("Egyéb…"));
  setCurrentIndex(-1);
  connect(this, &QComboBox::activated, this, &TColorCombo::Chosen);
}

void TColorCombo::ListX11Names() {
  const QVariant value = value_;
  clear();
  for (const QString &name : QColor::colorNames()) {
    const QColor c(name);
    const int colour = c.red() | (c.green() << 8) | (c.blue() << 16);
    addItem(Swatch(colour), name, colour);
  }
  standardCount_ = count();
  addItem(QString()); // another value
  addItem(QStringLiteral("Egyéb…"));
  SetColorValue(value);
}

int TColorCombo::IndexOfValue(int colour) const {
  for (int i = 0; i < standardCount_; ++i)
    if (itemData(i).toInt() == colour)
      return i;
  return -1;
}

void TColorCombo::SetColorValue(const QVariant &v) {
  value_ = v.isNull() ? QVariant() : QVariant(v.toInt());
  if (value_.isNull()) {
    setCurrentIndex(-1);
    return;
  }
  const int colour = value_.toInt();
  int at = IndexOfValue(colour);
  if (at < 0) {
    at = standardCount_;
    setItemIcon(at, (colour & 0xFF000000) == 0 ? Swatch(colour) : QIcon());
    setItemText(at, QStringLiteral("$%1").arg(quint32(colour), 8, 16, QLatin1Char('0')).toUpper());
    setItemData(at, colour);
  }
  setCurrentIndex(at);
}

void TColorCombo::Chosen(int index) {
  if (index == standardCount_ + 1) {
    const QColor start = value_.isNull() ? QColor(Qt::white) : RgbOf(value_.toInt());
    const QColor c = QColorDialog::getColor(start, this);
    if (!c.isValid()) {
      SetColorValue(value_);
      return;
    }
    SetColorValue(c.red() | (c.green() << 8) | (c.blue() << 16));
  } else if (itemData(index).isValid()) {
    SetColorValue(itemData(index));
  } else {
    SetColorValue(value_); // the empty item of another value
    return;
  }
  emit ColorEdited();
}

void TColorCombo::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Delete) {
    const bool had = !value_.isNull();
    SetColorValue(QVariant());
    if (had)
      emit ColorEdited();
    return;
  }
  QComboBox::keyPressEvent(e);
}

// --- TLookupCombo --------------------------------------------------------------------------------

TLookupCombo::TLookupCombo(QWidget *parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this](int row) {
    key_ = model_ && row >= 0 ? model_->index(row, keyColumn_).data(Qt::EditRole) : QVariant();
    emit KeyEdited();
  });
}

void TLookupCombo::SetSource(TDataSet *source, const QStringList &listFields, const QString &keyField) {
  source_ = source;
  // setModel deletes the combo's own model that it replaces: the pointer tells whether it is gone.
  QPointer<TDataSetModel> old = model_;
  model_ = nullptr;
  keyColumn_ = -1;
  if (source) {
    model_ = new TDataSetModel(source, this);
    model_->SetColumns(listFields + QStringList{keyField});
    model_->SetReadOnly(true);
    keyColumn_ = int(listFields.size());
    connect(model_, &QAbstractItemModel::modelReset, this, &TLookupCombo::Reselect);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TLookupCombo::Reselect);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TLookupCombo::Reselect);
    setModel(model_);
    setModelColumn(0);
    if (listFields.size() > 1) {
      auto *view = new QTableView(this);
      view->horizontalHeader()->hide();
      view->verticalHeader()->hide();
      view->setSelectionBehavior(QAbstractItemView::SelectRows);
      view->setShowGrid(false);
      setView(view);
      view->setColumnHidden(keyColumn_, true);
      view->resizeColumnsToContents();
      view->setMinimumWidth(view->horizontalHeader()->length() + 24);
    }
  } else {
    clear();
  }
  delete old;
  Reselect();
}

int TLookupCombo::RowOfKey(const QVariant &key) const {
  if (!model_ || key.isNull())
    return -1;
  for (int r = 0; r < model_->rowCount(); ++r)
    if (CompareValues(model_->index(r, keyColumn_).data(Qt::EditRole), key) == 0)
      return r;
  return -1;
}

void TLookupCombo::SetKeyValue(const QVariant &v) {
  key_ = v;
  Reselect();
}

void TLookupCombo::Reselect() {
  if (reselecting_)
    return;
  reselecting_ = true;
  setCurrentIndex(RowOfKey(key_));
  reselecting_ = false;
}

// --- TExpressionEdit -----------------------------------------------------------------------------

namespace {

QIcon EllipsisIcon(const QColor &colour) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (int i = 0; i < 3; ++i)
    painter.drawEllipse(QPointF(3.5 + i * 4.5, 11.5), 1.4, 1.4);
  return QIcon(p);
}

} // namespace

TExpressionEdit::TExpressionEdit(QWidget *parent) : QLineEdit(parent) {
  EllipsisAction =
      addAction(EllipsisIcon(palette().color(QPalette::WindowText)), QLineEdit::TrailingPosition);
  EllipsisAction->setToolTip(QStringLiteral("Képletépítő"));
  connect(EllipsisAction, &QAction::triggered, this, &TExpressionEdit::BuilderRequested);
}

void TExpressionEdit::mouseDoubleClickEvent(QMouseEvent *e) {
  QLineEdit::mouseDoubleClickEvent(e);
  emit BuilderRequested();
}

} // namespace tarvindo
