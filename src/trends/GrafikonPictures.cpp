/*
 * Draws small pictures for line styles, line widths and chart kinds, and uses them in place of
 * text in combo boxes and grid cells. LinePictureValues sets which values exist for a kind; both
 * the drawing and the combo boxes rely on it. The delegate paints a cell with LinePicture and
 * edits it through a combo box from FillLinePictureCombo, whose item data carries the value. A new
 * value therefore needs an entry in the list and a branch in the drawing.
 */
#include "GrafikonPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>

namespace tarvindo {

QList<int> LinePictureValues(TLinePicture kind) {
  switch (kind) {
  case TLinePicture::Style:
    return {0, 1, 2};
  case TLinePicture::Width:
    return {1, 2, 3, 4};
  case TLinePicture::ChartKind:
    return {0, 1, 2, 3};
  }
  return {};
}

// An unknown value gives a fully transparent picture, so callers need not check the value first.
QPixmap LinePicture(TLinePicture kind, int value, const QSize &size, const QColor &colour) {
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  // This check also protects the array access below: styles[value] is reached only with 0, 1 or 2.
  if (!LinePictureValues(kind).contains(value) || size.isEmpty())
    return picture;
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size.width(), h = size.height(), mid = h / 2.0;
  switch (kind) {
  case TLinePicture::Style: {
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
    // Flat caps end the line exactly at its end points, which keeps the two-pixel margin at both
    // sides.
    p.setPen(QPen(colour, 2, styles[value], Qt::FlatCap));
    p.drawLine(QPointF(2, mid), QPointF(w - 2, mid));
    break;
  }
  case TLinePicture::Width:
    p.setPen(QPen(colour, value, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(2, mid), QPointF(w - 2, mid));
    break;
  case TLinePicture::ChartKind: {
    // A small chart of the kind, drawn in the middle square of the picture.
    const qreal side = std::min(w, h) - 2;
    // The box is centred and leaves one pixel free around it on the shorter side: a 20 by 20
    // picture gives a box of 18 by 18 starting at (1, 1).
    const QRectF box((w - side) / 2, (h - side) / 2, side, side);
    const QPointF points[] = {{box.left(), box.bottom() - side * 0.3},
                              {box.left() + side * 0.35, box.top() + side * 0.25},
                              {box.left() + side * 0.65, box.bottom() - side * 0.45},
                              {box.right(), box.top()}};
    p.setPen(QPen(colour, 1.5));
    if (value == 0) {
      p.drawPolyline(points, int(std::size(points)));
    } else if (value == 1) {
      // The path starts at the bottom left corner and ends at the bottom right, so closing it
      // fills everything under the curve.
      QPainterPath area(QPointF(box.left(), box.bottom()));
      for (const QPointF &pt : points)
        area.lineTo(pt);
      area.lineTo(box.bottomRight());
      area.closeSubpath();
      p.fillPath(area, colour);
    } else if (value == 2) {
      const qreal bar = side / 4;
      const qreal heights[] = {0.5, 0.9, 0.65};
      // Bars start at 0.2, 1.6 and 3.0 bar widths. With a side of 18 a bar is 4.5 wide, so the
      // last one starts at 13.5 and ends exactly at the box edge. Heights are measured up from the
      // bottom.
      for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(box.left() + bar * (i * 1.4 + 0.2), box.bottom() - side * heights[i], bar,
                          side * heights[i]),
                   colour);
    } else {
      p.setBrush(colour);
      // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three o'clock. The
      // filled part covers 90 to 360 degrees; the missing upper right quarter follows as an
      // outline, moved slightly outwards.
      p.drawPie(box, 90 * 16, 270 * 16);
      p.setBrush(Qt::NoBrush);
      p.drawPie(box.translated(side * 0.08, -side * 0.08), 0, 90 * 16);
    }
    break;
  }
  }
  return picture;
}

// The items have no text, so the value is carried as item data and is what the delegate reads
// back. The optional texts become tooltips.
void FillLinePictureCombo(QComboBox &combo, TLinePicture kind, const QHash<int, QString> &texts) {
  const QSize size = kind == TLinePicture::ChartKind ? QSize(20, 20) : QSize(48, 12);
  combo.setIconSize(size);
  // The colour is fixed when the box is filled; a later palette change does not recolour the
  // icons.
  const QColor colour = combo.palette().color(QPalette::Text);
  for (int value : LinePictureValues(kind)) {
    combo.addItem(QIcon(LinePicture(kind, value, size, colour)), QString(), value);
    if (texts.contains(value))
      combo.setItemData(combo.count() - 1, texts.value(value), Qt::ToolTipRole);
  }
}

TLinePictureDelegate::TLinePictureDelegate(TLinePicture kind, QObject *parent)
    : QStyledItemDelegate(parent), kind(kind) {}

void TLinePictureDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // The cell's ground and selection as the grid draws them, the picture in place of the text.
  opt.text.clear();
  const QWidget *widget = opt.widget;
  QStyle *style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  const QVariant v = index.data(Qt::EditRole);
  // A null cell, or below one that is not a number, keeps its background and selection but gets no
  // picture.
  if (v.isNull())
    return;
  bool ok = false;
  const int value = v.toInt(&ok);
  if (!ok)
    return;
  QColor colour =
      opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
  // The model's own text colour applies only to unselected cells; a selected one keeps the
  // highlight colour so the picture stands out from the selection.
  if (const QVariant fore = index.data(Qt::ForegroundRole);
      fore.canConvert<QColor>() && !(opt.state & QStyle::State_Selected))
    colour = fore.value<QColor>();
  const QRect r = opt.rect.adjusted(2, 1, -2, -1);
  // The size is capped at that of the combo icons and shrinks with the cell, so a low row does not
  // let the picture spill over.
  const QSize size = kind == TLinePicture::ChartKind
                         ? QSize(std::min(r.height(), 20), std::min(r.height(), 20))
                         : QSize(std::min(r.width(), 48), std::min(r.height(), 12));
  const QPixmap picture = LinePicture(kind, value, size, colour);
  painter->drawPixmap(QPoint(r.left(), r.top() + (r.height() - size.height()) / 2), picture);
}

QSize TLinePictureDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  // 52 is the 48-pixel picture plus the two-pixel margin on either side that paint() leaves.
  return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(52, 16));
}

QWidget *TLinePictureDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &) const {
  auto *combo = new QComboBox(parent);
  FillLinePictureCombo(*combo, kind);
  return combo;
}

void TLinePictureDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    const QVariant v = index.data(Qt::EditRole);
    // An empty cell or a value missing from the list selects nothing, and setModelData then leaves
    // the cell as it was.
    combo->setCurrentIndex(v.isNull() ? -1 : combo->findData(v.toInt()));
  }
}

void TLinePictureDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                        const QModelIndex &index) const {
  auto *combo = qobject_cast<QComboBox *>(editor);
  // Nothing chosen, or the value it had, changes nothing.
  if (!combo || combo->currentIndex() < 0)
    return;
  const QVariant chosen = combo->currentData();
  const QVariant was = index.data(Qt::EditRole);
  // The null test comes first because a null converts to 0 and choosing the value 0 for an empty
  // cell would otherwise look like no change.
  if (was.isNull() || was.toInt() != chosen.toInt())
    model->setData(index, chosen, Qt::EditRole);
}

} // namespace tarvindo
