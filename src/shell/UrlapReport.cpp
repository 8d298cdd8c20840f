/*
 * Turns a form's rows into a report and writes it as PDF, JPEG, RTF or Excel. A template chooses
 * the columns and the page texts, and the report data is a snapshot of the linked datasets as
 * plain strings, so drawing and exporting no longer touch the database. Paged output first splits
 * the rows into ranges and then paints each range, and both steps must measure with the same font
 * and line height. RTF and Excel skip the paging and write the rows directly. ExportUrlapReport
 * runs the whole chain without a window: tables, time bounds, query, template, snapshot, file.
 */
#include "UrlapReport.h"

#include "GridXlsx.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "SqlDataSet.h"

#include <QFile>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardItemModel>

namespace tarvindo {

namespace {

constexpr double kMarginMm = 12;

// The null test comes first, so an unanswered yes/no field prints as blank and not as "Nem".
QString Cell(TField &f) {
  if (f.IsNull())
    return QString();
  if (f.DataType() == TFieldType::Boolean)
    return f.AsBoolean() ? QStringLiteral("Igen") : QStringLiteral("Nem");
  if (f.DataType() == TFieldType::DateTime)
    return f.AsDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
  return f.DisplayText();
}

// A text in RTF: the three marks escaped, everything beyond ASCII as a Unicode escape.
QString RtfText(const QString &text) {
  QString out;
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
      out += QLatin1Char('\\') + c;
    else if (c == QLatin1Char('\n'))
      out += QStringLiteral("\\line ");
    else if (c.unicode() < 128)
      out += c;
    else
      out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
  }
  return out;
}

} // namespace

QString TUrlapTemplate::Load(const QString &fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return QStringLiteral("A nyomtatvány nem nyitható meg: ") + fileName;
  QJsonParseError error;
  // At most 1 MiB is read; a longer file is cut off there and fails to parse. The members are
  // assigned only after the checks, so a failed Load leaves the template as it was, while keys
  // absent from a valid file become empty or false.
  const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 20), &error);
  if (!doc.isObject())
    return QStringLiteral("Hibás nyomtatvány: ") + fileName + QStringLiteral(" (") + error.errorString() +
           QLatin1Char(')');
  const QJsonObject o = doc.object();
  title = o.value(QStringLiteral("title")).toString();
  columns.clear();
  for (const QJsonValue &c : o.value(QStringLiteral("columns")).toArray())
    columns << c.toString();
  landscape = o.value(QStringLiteral("landscape")).toBool();
  header = o.value(QStringLiteral("header")).toString();
  footer = o.value(QStringLiteral("footer")).toString();
  return QString();
}

QString TUrlapTemplate::Save(const QString &fileName) const {
  QJsonObject o{{QStringLiteral("title"), title},
                {QStringLiteral("columns"), QJsonArray::fromStringList(columns)},
                {QStringLiteral("landscape"), landscape},
                {QStringLiteral("header"), header},
                {QStringLiteral("footer"), footer}};
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
  // leaves an earlier template intact.
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson()) < 0 || !f.commit())
    return QStringLiteral("A nyomtatvány nem menthető: ") + fileName;
  return QString();
}

// Columns follow the order of the table's aliases, leaving out the four bookkeeping fields. The
// title stays empty when the form dataset is closed or has no UrlapName.
TUrlapTemplate TUrlapTemplate::Default(const TUrlapReportLinks &links) {
  TUrlapTemplate t;
  if (links.form.dataSet && links.form.dataSet->Active())
    if (TField *name = links.form.dataSet->FindField("UrlapName"))
      t.title = name->AsString();
  for (const auto &[field, alias] : links.table.aliases) {
    Q_UNUSED(alias)
    const bool hidden = field == QLatin1String("ID") || field == QLatin1String("UserID") ||
                        field == QLatin1String("Created") || field == QLatin1String("Modified");
    if (!hidden)
      t.columns << field;
  }
  return t;
}

TUrlapReportData TUrlapReportData::Read(const TUrlapTemplate &t, const TUrlapReportLinks &links) {
  TUrlapReportData d;
  d.title = t.title;
  // Only filter fields that hold a value give a line, in the form "alias: value"; an empty filter
  // adds nothing above the table.
  if (TDataSet *filter = links.filter.dataSet; filter && filter->Active() && !filter->IsEmpty())
    for (const auto &[field, alias] : links.filter.aliases)
      if (TField *f = filter->FindField(field); f && field != QLatin1String("ID") && !f->IsNull())
        d.filterLines << alias + QStringLiteral(": ") + Cell(*f);
  TDataSet *rows = links.table.dataSet;
  QList<TField *> fields;
  for (const QString &c : t.columns) {
    // A template can name a column the form no longer has. It is skipped for the titles and the
    // cells alike, so each row has as many cells as there are titles.
    TField *f = rows && rows->Active() ? rows->FindField(c) : nullptr;
    if (!f)
      continue;
    fields << f;
    const QString alias = links.table.AliasOf(c);
    d.titles << (alias.isEmpty() ? c : alias);
  }
  // Walks the dataset itself and leaves it at its end, so a caller that needs its current row must
  // restore it.
  if (rows && rows->Active())
    for (rows->First(); !rows->Eof(); rows->Next()) {
      QStringList row;
      for (TField *f : fields)
        row << Cell(*f);
      d.rows << row;
    }
  return d;
}

// Returns half-open row ranges. With 50 lines to a page and no header text, perPage is 46; three
// filter lines leave 46 - 2 - 3 = 41 rows for the first page, so 100 rows give {0,41}, {41,87} and
// {87,100}.
QList<QPair<int, int>> TUrlapReport::Paginate(double pageHeight, double lineHeight) const {
  // The first page carries the title and the filter lines above the table; every page the header,
  // the table's title row and the footer with the page number.
  const int fixed = 4 + (t.header.isEmpty() ? 0 : 1);
  // Each page is given at least one row, however small the page or long the filter list; otherwise
  // the loop below would never advance.
  const int perPage = std::max(1, int(pageHeight / lineHeight) - fixed);
  const int first = std::max(1, perPage - 2 - int(data.filterLines.size()));
  QList<QPair<int, int>> pages;
  int from = 0;
  int room = first;
  // The body runs once even without rows, giving the single page {0,0}. An empty report therefore
  // still shows its title and column titles, and ExportJpg can count on a first page.
  do {
    const int to = std::min(int(data.rows.size()), from + room);
    pages.append({from, to});
    from = to;
    room = perPage;
  } while (from < data.rows.size());
  return pages;
}

void TUrlapReport::PaintPage(QPainter &p, const QRectF &page, int index, const QList<QPair<int, int>> &pages) const {
  p.fillRect(page, Qt::white);
  p.setPen(Qt::black);
  const QFontMetricsF fm(p.font());
  // The factor 1.3 must match the one in the Paginate calls of Print and Pages, or the rows would
  // not fit the ranges computed there.
  const double line = fm.height() * 1.3;
  double y = page.top();
  // Draws one line at the current y, which is captured by reference; advancing y is left to the
  // caller. A negative x or w stands for the page's left edge or full width.
  const auto text = [&](const QString &s, Qt::Alignment align = Qt::AlignLeft, double x = -1, double w = -1) {
    p.drawText(QRectF(x < 0 ? page.left() : x, y, w < 0 ? page.width() : w, line), align | Qt::AlignVCenter, s);
  };
  if (!t.header.isEmpty()) {
    text(t.header);
    y += line;
  }
  if (index == 0) {
    QFont bold = p.font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    p.save();
    p.setFont(bold);
    text(data.title, Qt::AlignHCenter);
    p.restore();
    // The title font is 1.4 times larger, so it takes two lines, the same two that Paginate
    // subtracts for the first page.
    y += line * 2;
    for (const QString &f : data.filterLines) {
      text(f);
      y += line;
    }
  }
  // At least one column is assumed, to avoid dividing by zero when no template column was found.
  const int n = std::max<int>(1, data.titles.size());
  const double w = page.width() / n;
  p.save();
  QFont bold = p.font();
  bold.setBold(true);
  p.setFont(bold);
  for (int c = 0; c < data.titles.size(); ++c)
    text(data.titles[c], Qt::AlignLeft, page.left() + c * w, w);
  p.restore();
  y += line;
  p.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
  for (int r = pages[index].first; r < pages[index].second; ++r) {
    // Cells are cut with an ellipsis 4 units short of the column width, which keeps a gap to the
    // next column. The row height is fixed, so text cannot wrap.
    for (int c = 0; c < data.rows[r].size(); ++c)
      text(fm.elidedText(data.rows[r][c], Qt::ElideRight, w - 4), Qt::AlignLeft, page.left() + c * w, w);
    y += line;
  }
  // Footer and page number share the bottom line, left and right, wherever the rows ended.
  y = page.bottom() - line;
  if (!t.footer.isEmpty())
    text(t.footer);
  text(QStringLiteral("%1 / %2. oldal").arg(index + 1).arg(pages.size()), Qt::AlignRight);
}

void TUrlapReport::Print(QPagedPaintDevice &device) const {
  // Orientation and margins are set before the painter starts on the device, because the width and
  // height read below depend on them. The page rectangle begins at 0,0 as the device already
  // leaves out the margins.
  device.setPageOrientation(t.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
  QPainter p(&device);
  const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
  const QList<QPair<int, int>> pages = Paginate(page.height(), QFontMetricsF(p.font()).height() * 1.3);
  for (int i = 0; i < pages.size(); ++i) {
    // The painter begins on the first page, so a new one is requested only from the second on.
    if (i > 0)
      device.newPage();
    PaintPage(p, page, i, pages);
  }
}

QList<QImage> TUrlapReport::Pages(int dpi) const {
  // A4 in millimetres. At 96 dpi, portrait gives 793 by 1122 pixels, and the 12 mm margin is about
  // 45 pixels; here the margin is part of the picture and must be inset by hand.
  const QSizeF mm = t.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
  const QSize size(int(mm.width() / 25.4 * dpi), int(mm.height() / 25.4 * dpi));
  const double margin = kMarginMm / 25.4 * dpi;
  // The probe carries the resolution, which turns font point sizes into pixels. Measuring on it
  // and painting on copies of it keeps pagination and drawing in step.
  QImage probe(size, QImage::Format_RGB32);
  probe.setDotsPerMeterX(int(dpi / 0.0254));
  probe.setDotsPerMeterY(int(dpi / 0.0254));
  const QRectF page(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
  QList<QPair<int, int>> pages;
  {
    QPainter p(&probe);
    pages = Paginate(page.height(), QFontMetricsF(p.font()).height() * 1.3);
  }
  QList<QImage> images;
  for (int i = 0; i < pages.size(); ++i) {
    QImage image = probe.copy();
    image.fill(Qt::white);
    QPainter p(&image);
    PaintPage(p, page, i, pages);
    images << image;
  }
  return images;
}

QString TUrlapReport::ExportPdf(const QString &fileName) const {
  QPdfWriter writer(fileName);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setTitle(data.title);
  Print(writer);
  return QFile::exists(fileName) ? QString() : QStringLiteral("A PDF fájl nem jött létre: ") + fileName;
}

QString TUrlapReport::ExportJpg(const QString &fileName) const {
  const QList<QImage> pages = Pages();
  int height = 0;
  for (const QImage &i : pages)
    height += i.height();
  // The pages are stacked into one tall picture. They all share one size, so the first page's
  // width fits them all; three portrait pages at 96 dpi make 793 by 3366 pixels.
  QImage all(pages.value(0).width(), height, QImage::Format_RGB32);
  all.fill(Qt::white);
  QPainter p(&all);
  int y = 0;
  for (const QImage &i : pages) {
    p.drawImage(0, y, i);
    y += i.height();
  }
  // The painter must be finished before the image it draws on is saved.
  p.end();
  return all.save(fileName, "JPG") ? QString() : QStringLiteral("A kép nem menthető: ") + fileName;
}

QString TUrlapReport::ExportRtf(const QString &fileName) const {
  const int n = std::max<int>(1, data.titles.size());
  // The total width in twips is shared equally, and \cellx takes the right edge of a cell, not its
  // width: four portrait columns end at 2500, 5000, 7500 and 10000.
  const int width = (t.landscape ? 15000 : 10000) / n;
  QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n");
  if (!t.header.isEmpty())
    rtf += RtfText(t.header) + QStringLiteral("\\par\n");
  rtf += QStringLiteral("{\\b\\fs28 ") + RtfText(data.title) + QStringLiteral("}\\par\n");
  for (const QString &f : data.filterLines)
    rtf += RtfText(f) + QStringLiteral("\\par\n");
  const auto row = [&](const QStringList &cells, bool bold) {
    rtf += QStringLiteral("\\trowd");
    for (int c = 1; c <= n; ++c)
      rtf += QStringLiteral("\\cellx%1").arg(c * width);
    rtf += bold ? QStringLiteral("\\b ") : QStringLiteral(" ");
    // Writes exactly as many cells as edges were declared; value() gives an empty text where a row
    // is shorter.
    for (int c = 0; c < n; ++c)
      rtf += QStringLiteral("\\intbl ") + RtfText(cells.value(c)) + QStringLiteral("\\cell ");
    rtf += bold ? QStringLiteral("\\b0\\row\n") : QStringLiteral("\\row\n");
  };
  row(data.titles, true);
  for (const QStringList &r : data.rows)
    row(r, false);
  // \pard resets the paragraph settings, so the footer stands outside the table.
  if (!t.footer.isEmpty())
    rtf += QStringLiteral("\\pard ") + RtfText(t.footer) + QStringLiteral("\\par\n");
  rtf += QStringLiteral("}\n");
  QSaveFile f(fileName);
  // Latin-1 loses nothing here, since RtfText has turned everything beyond ASCII into escapes.
  if (!f.open(QIODevice::WriteOnly) || f.write(rtf.toLatin1()) < 0 || !f.commit())
    return QStringLiteral("Az RTF fájl nem menthető: ") + fileName;
  return QString();
}

// Cells go out as the same formatted texts the pages show, so dates and numbers are passed on as
// strings. The model owns the items created for it.
QString TUrlapReport::ExportXlsx(const QString &fileName) const {
  QStandardItemModel model(int(data.rows.size()), int(data.titles.size()));
  model.setHorizontalHeaderLabels(data.titles);
  for (int r = 0; r < data.rows.size(); ++r)
    for (int c = 0; c < data.rows[r].size(); ++c)
      model.setItem(r, c, new QStandardItem(data.rows[r][c]));
  QList<int> columns;
  for (int c = 0; c < data.titles.size(); ++c)
    columns << c;
  return WriteGridXlsx(fileName, model, columns);
}

QString TUrlapReport::Export(int docFormat, const QString &fileName) const {
  switch (docFormat) {
  case 1:
    return ExportXlsx(fileName);
  case 2:
    return ExportJpg(fileName);
  case 3:
    return ExportRtf(fileName);
  // Covers 0 and also any unknown number, which thus yields a PDF and not an error.
  default:
    return ExportPdf(fileName);
  }
}

void ExportUrlapReport(TDm &dm, int urlapId, int docFormat, const QString &fileName) {
  // Uses its own table objects, borrowing only the definitions from the data module, so the
  // current rows of the shared datasets are not moved.
  TSqlTable forms(dm.DataSet(QStringLiteral("UrLapT")).TableDef(), &dm.Connection);
  TSqlTable items(dm.DataSet(QStringLiteral("UrLapListT")).TableDef(), &dm.Connection);
  std::unique_ptr<TSqlTable> tableT, filterT;
  TUrlapReportLinks links;
  if (!MakeUrlapTable(dm, urlapId, forms, items, tableT, filterT, links) || !filterT->Active())
    throw EDatabaseError(QStringLiteral("Az űrlap táblái nem készültek el: ") + QString::number(urlapId));
  // The filter row is reused when there is one, so its other stored values still narrow the
  // report; only the time bounds are overwritten.
  if (filterT->IsEmpty())
    filterT->Append();
  else
    filterT->Edit();
  const QDate today = QDate::currentDate();
  // With DefIntervall 7 on 15 March the rows run from 8 March 00:00 to 15 March 23:59:59.999. The
  // interval is read from the current row of forms, so MakeUrlapTable has to come first.
  filterT->FieldByName("Idopont_StarT_").SetAsDateTime(
      QDateTime(today.addDays(-forms.FieldByName("DefIntervall").AsInteger()), QTime(0, 0)));
  filterT->FieldByName("Idopont_EnD_").SetAsDateTime(QDateTime(today, QTime(23, 59, 59, 999)));
  PostOrCancel(*filterT);
  // Built only after the filter row is posted, as the query takes its conditions from that row.
  // The values travel as parameters, not as statement text.
  const TUrlapQuery q = UrlapFilterQuery(tableT->TableName(), *filterT, forms.FieldByName("LastUp").AsBoolean(),
                                         dm.ConnectData.Dialect());
  TSqlQuery rows(&dm.ConnectData);
  rows.SetSql(q.sql);
  for (const auto &[name, value] : q.params)
    rows.SetParam(name, value);
  rows.Open();
  // Replaces the whole data table with the filtered query, while the aliases in the links stay for
  // the column titles. The query must remain open until Read has copied the rows.
  links.table.dataSet = &rows;
  TUrlapTemplate t;
  const QString file = ProgramPath(QStringLiteral("Reports/Űrlap_%1_1").arg(urlapId)) + TUrlapTemplate::Extension;
  // Only a missing template falls back to the default; one that exists but cannot be read stops
  // the export with its message.
  if (!QFile::exists(file))
    t = TUrlapTemplate::Default(links);
  else if (const QString bad = t.Load(file); !bad.isEmpty())
    throw EDatabaseError(bad);
  const QString failure = TUrlapReport(t, TUrlapReportData::Read(t, links)).Export(docFormat, fileName);
  if (!failure.isEmpty())
    throw EDatabaseError(failure);
}

} // namespace tarvindo
