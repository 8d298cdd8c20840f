// The pictures with which a chart line's settings are chosen: the pen styles and widths of a line
// and the four kinds of chart, in the lines grid and in the chooser's line panel.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

class QComboBox;

namespace tarvindo {

// What a picture stands for.
enum class TLinePicture {
  Style,     // LineStyle: 0 solid, 1 dashed, 2 dotted
  Width,     // LineWidth: 1 to 4 pixels
  ChartKind, // GStyle: 0 line, 1 area, 2 bar, 3 pie
};

// The values a kind of picture offers, in the order they are listed.
QList<int> LinePictureValues(TLinePicture kind);
// The picture of 'value', drawn in 'colour' on a transparent ground; a value the kind does not
// offer gives an empty picture.
QPixmap LinePicture(TLinePicture kind, int value, const QSize &size, const QColor &colour = Qt::black);
// Fills 'combo' with the pictures of 'kind', each with its value as the item's data and 'texts'
// (when given, by value) as its tool tip.
void FillLinePictureCombo(QComboBox &combo, TLinePicture kind, const QHash<int, QString> &texts = {});

// A grid column of one kind of picture: the cell shows the picture of its value, and is edited
// with a list of the pictures.
class TLinePictureDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TLinePictureDelegate(TLinePicture kind, QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

 private:
  TLinePicture kind;
};

} // namespace tarvindo
