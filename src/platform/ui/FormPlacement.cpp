#include "FormPlacement.h"

#include "IniFile.h"
#include "ProgramDir.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>

namespace tarvindo {

namespace {

const QString kActivePage = QStringLiteral("Pages.ActivePage");

// Wider than any screen is no width a user gave.
constexpr int kMostColumnWidth = 10000;

QString WidthsKey(const QTableView *view) {
  return view->objectName() + QStringLiteral(".Widths");
}

} // namespace

void TFormPlacement::Restore(QWidget *w) const {
  const TIniFile ini(ProgramIniPath());
  if (keepSize && ini.ValueExists(section, QStringLiteral("Width")))
    w->resize(QSize(ini.ReadInteger(section, QStringLiteral("Width"), w->width()),
                    ini.ReadInteger(section, QStringLiteral("Height"), w->height()))
                  .expandedTo(w->minimumSizeHint()));
  if (ini.ValueExists(section, QStringLiteral("Left")))
    w->move(ini.ReadInteger(section, QStringLiteral("Left"), w->x()),
            ini.ReadInteger(section, QStringLiteral("Top"), w->y()));
  if (pages) {
    const QString name = ini.ReadString(section, kActivePage, QString());
    for (int i = 0; i < pages->count() && !name.isEmpty(); ++i)
      if (pages->widget(i)->objectName() == name)
        pages->setCurrentIndex(i);
  }
}

void TFormPlacement::Save(const QWidget *w) const {
  TIniFile ini(ProgramIniPath());
  ini.WriteInteger(section, QStringLiteral("Left"), w->x());
  ini.WriteInteger(section, QStringLiteral("Top"), w->y());
  if (keepSize) {
    ini.WriteInteger(section, QStringLiteral("Width"), w->width());
    ini.WriteInteger(section, QStringLiteral("Height"), w->height());
  }
  if (pages && pages->currentWidget())
    ini.WriteString(section, kActivePage, pages->currentWidget()->objectName());
}

void RestoreColumnWidths(QTableView *view, const QString &section) {
  if (!view || !view->model() || view->objectName().isEmpty())
    return;
  const TIniFile ini(ProgramIniPath());
  const QStringList parts = ini.ReadString(section, WidthsKey(view), QString()).split(QLatin1Char(','));
  const int columns = view->horizontalHeader()->count();
  if (parts.size() != columns)
    return;
  QList<int> widths;
  for (const QString &part : parts) {
    bool ok = false;
    const int w = part.trimmed().toInt(&ok);
    if (!ok || w < 0 || w > kMostColumnWidth)
      return;
    widths << w;
  }
  for (int i = 0; i < columns; ++i)
    if (widths[i] > 0)
      view->setColumnWidth(i, widths[i]);
}

void SaveColumnWidths(const QTableView *view, const QString &section) {
  if (!view || !view->model() || view->objectName().isEmpty())
    return;
  QStringList widths;
  for (int i = 0; i < view->horizontalHeader()->count(); ++i)
    widths << QString::number(view->columnWidth(i));
  TIniFile(ProgramIniPath()).WriteString(section, WidthsKey(view), widths.join(QLatin1Char(',')));
}

} // namespace tarvindo
