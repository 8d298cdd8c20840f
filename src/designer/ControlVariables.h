// What the designer finds in the objects' rows: the variables their expressions use, and objects of
// one kind lying at the same place of the same page (duplicates, usually left by a paste).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvindo {

class TCalcValue;
class TDataSet;
class TDm;

// GetVarListFromControl: the names that the expression columns of the object row current in
// 'controls' use, by its type (the first character of ControlType), sorted into existing
// variables, names that are no variable and system words. A chart object (type 8) has no
// expression: the variable whose ID is its Alignment is an existing one, by its full name.
void GetVarListFromControl(TDm &dm, TCalcValue &calc, TDataSet &controls, QStringList &ExistLst,
                           QStringList &UnknownLst, QStringList &SystemLst);

// The sort of the objects table that puts duplicates next to each other.
inline const QString kSameControlOrder = QStringLiteral("MapID;Xpoz;YPoz;ControlType");

// "Egyezőt keres": from the current row of 'controls' (sorted by kSameControlOrder first, starting
// at the top; from the top again when it stands at its end), the next row whose page, place and
// type equal those of the row before it. At the end without one the cursor stays on the last row.
void FindSameControl(TDataSet &controls);

// "Egyező törlés": 'backup' copies the project file first (true, with the copy's path); 'report'
// hears "Adatbázis mentés készült: " + path, or "Adatbázis mentés nem sikerült! " + path and
// nothing is deleted. Then of each group of duplicates every row but the first in sort order is
// deleted; 'show' hears the count followed by " objektum törölve." when any was. The number deleted
// is returned.
int DelSameControl(TDataSet &controls, const std::function<bool(QString &path)> &backup,
                   const std::function<void(const QString &)> &report,
                   const std::function<void(const QString &)> &show);

} // namespace tarvindo
