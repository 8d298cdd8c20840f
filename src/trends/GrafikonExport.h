// The CSV export of the drawn page's lines into one file.
#pragma once

#include "HistoryQuery.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvindo {

// The rows of one line in time order, one at a time; none after the last.
using THistorySource = std::function<std::optional<THistoryPoint>()>;

// One exported column: its title and what opens its rows.
struct TGrafikonExportLine {
  QString Title;
  std::function<THistorySource()> Open;
};

// The titles as column names: a title met before gets " (2)", " (3)", ... after it.
QStringList GrafikonExportTitles(const QStringList &titles);

// Writes the file, holding one row of each line at a time: "Idopont;" and the titles, then a row per time at which a line's value changed,
// in time order, "DD-MM-YYYY HH:NN:SS;" and every line's value then as "#0.000" with the decimal
// separator of 'locale' (0 before a line's first value), each followed by ";"; CR LF line ends,
// Windows-1250 text. False with the reason in 'error' when the file cannot be written; an existing
// file is then left as it was.
bool WriteGrafikonCsv(const QString &fileName, const std::vector<TGrafikonExportLine> &lines,
                      const QLocale &locale, QString *error = nullptr);

} // namespace tarvindo
