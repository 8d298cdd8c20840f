#include "FilterGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

void TColumnFilterProxy::SetColumnFilter(int column, const QString &text) {
  if (text.isEmpty()) {
    filters.remove(column);
  } else {
    TColumnFilter f{text, QRegularExpression()};
    if (text.contains(QLatin1Char('%'))) {
      QStringList parts = text.split(QLatin1Char('%'));
      for (QString &part : parts)
        part = QRegularExpression::escape(part);
      // The whole value, lines of a memo included.
      f.pattern = QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
    }
    filters.insert(column, f);
  }
  invalidateFilter();
}

bool TColumnFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
    const QString cell = sourceModel()->index(sourceRow, it.key(), sourceParent).data().toString();
    const bool match = it->pattern.pattern().isEmpty() ? cell.contains(it->text, Qt::CaseInsensitive)
                                                       : it->pattern.match(cell).hasMatch();
    if (!match)
      return false;
  }
  return true;
}

TFilterGrid::TFilterGrid(QAbstractItemModel *model, const QString &placeholder, QWidget *parent)
    : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  filterBar = new QWidget(this);
  filterBar->setFixedHeight(24);
  layout->addWidget(filterBar);
  View = new QTableView(this);
  Filter = new TColumnFilterProxy(this);
  Filter->setSourceModel(model);
  View->setModel(Filter);
  layout->addWidget(View);
  for (int c = 0; c < model->columnCount(); ++c) {
    auto *edit = new QLineEdit(filterBar);
    edit->setPlaceholderText(placeholder);
    connect(edit, &QLineEdit::textChanged, this,
            [this, c](const QString &text) { Filter->SetColumnFilter(c, text); });
    FilterRow.append(edit);
  }
  QHeaderView *header = View->horizontalHeader();
  connect(header, &QHeaderView::sectionResized, this, &TFilterGrid::PlaceFilterRow);
  connect(header, &QHeaderView::geometriesChanged, this, &TFilterGrid::PlaceFilterRow);
  PlaceFilterRow();
}

// Each filter cell sits over its column; a hidden column hides its cell.
void TFilterGrid::PlaceFilterRow() {
  QHeaderView *header = View->horizontalHeader();
  const int offset = View->verticalHeader()->width() + View->frameWidth();
  for (int c = 0; c < FilterRow.size(); ++c) {
    FilterRow[c]->setVisible(!View->isColumnHidden(c));
    FilterRow[c]->setGeometry(offset + header->sectionViewportPosition(c), 0, header->sectionSize(c),
                              filterBar->height());
  }
}

} // namespace tarvindo
