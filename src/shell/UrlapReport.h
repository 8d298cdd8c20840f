// The form reports: a template of our own (a JSON file: title, the columns and their order, the
// orientation, a header and a footer text) and the pages it makes of a form's rows, drawn with
// QPainter: the title, the filter's values, a table of the rows with the columns' titles, and page
// numbers. The same pages are printed, written as PDF and as one JPEG picture; the rows also go
// to an Excel workbook and a plain RTF table.
#pragma once

#include "DmUrlap.h"

#include <QImage>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

namespace tarvindo {

struct TUrlapTemplate {
  // The extension of a template file.
  static constexpr const char *Extension = ".urlapsablon";
  QString title;
  // Field names of the data rows, in the order the table shows them.
  QStringList columns;
  bool landscape = false;
  QString header, footer;

  // Reads 'fileName'; empty on success, otherwise why it cannot be read.
  QString Load(const QString &fileName);
  // Writes 'fileName'; empty on success, otherwise why it was not written.
  QString Save(const QString &fileName) const;
  // Every column the data rows offer, under the form's name.
  static TUrlapTemplate Default(const TUrlapReportLinks &links);
};

// The rows of a report as texts, read once from the report datasets.
struct TUrlapReportData {
  QString title;
  QStringList filterLines;
  QStringList titles;
  QList<QStringList> rows;
  static TUrlapReportData Read(const TUrlapTemplate &t, const TUrlapReportLinks &links);
};

class TUrlapReport {
 public:
  TUrlapReport(TUrlapTemplate t, TUrlapReportData data) : t(std::move(t)), data(std::move(data)) {}

  // Draws every page on 'device' (a printer or a PDF writer), each painted white first.
  void Print(QPagedPaintDevice &device) const;
  // The pages at 'dpi', one picture each.
  QList<QImage> Pages(int dpi = 96) const;

  // The exports; each returns empty on success, otherwise the message for the user.
  QString ExportPdf(const QString &fileName) const;
  QString ExportJpg(const QString &fileName) const;
  QString ExportRtf(const QString &fileName) const;
  QString ExportXlsx(const QString &fileName) const;
  // By the e-mail's DocFormat: 0 pdf, 1 xlsx, 2 jpg, 3 rtf.
  QString Export(int docFormat, const QString &fileName) const;

 private:
  // The rows of each page for a page of 'pageHeight' with lines of 'lineHeight' (same units).
  QList<QPair<int, int>> Paginate(double pageHeight, double lineHeight) const;
  void PaintPage(QPainter &p, const QRectF &page, int index, const QList<QPair<int, int>> &pages) const;

  TUrlapTemplate t;
  TUrlapReportData data;
};

// The form 'urlapId' as its e-mail attachment: its tables built, its filter's time bounds set as a
// window sets them at opening, template 1 ("Reports/Űrlap_" + ID + "_1") or every column when it
// is missing, written as 'fileName' in 'docFormat'. Throws EDatabaseError with the reason.
void ExportUrlapReport(TDm &dm, int urlapId, int docFormat, const QString &fileName);

} // namespace tarvindo
