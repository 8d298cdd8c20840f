#include "FormPlacement.h"

#include "IniFile.h"
#include "ProgramDir.h"

#include <QTabWidget>
#include <QWidget>

namespace tarvindo {

namespace {

const QString kActivePage = QStringLiteral("Pages.ActivePage");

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

} // namespace tarvindo
