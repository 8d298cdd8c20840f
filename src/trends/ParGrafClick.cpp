// A double click on a chart object: the parameter-curve editor of its row, or its enlarged view.
#include "ChartControl.h"
#include "ChildIndex.h"
#include "DataSet.h"
#include "Dm.h"
#include "ParGrafForm.h"
#include "PopupMapForm.h"
#include "Rounding.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <cmath>

namespace tarvindo {

// This default ignores the chart and label names and takes the trimmed text as a plain number with
// a decimal point. "12.5" gives 12.5; "12,5", an empty text or a formula gives 0 and no error.
double ITrendsHost::CalcValueOf(const QString &, const QString &, const QString &text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? v : 0.0;
}

namespace {

// Keeps a null field apart from a stored 0, so that an unset limit or step stays unset in the
// form's input.
std::optional<double> FloatOf(const TField &f) {
  if (f.IsNull())
    return std::nullopt;
  return f.AsFloat();
}

// A count the row gives as an expression; what is no number or no int counts as 0.
int CountOf(ITrendsHost &host, QWidget *chart, TDataSet &row, const char *column, const char *label) {
  const QString text = row.FieldByName(column).AsString();
  if (text.trimmed().isEmpty())
    return 0;
  // Negative results are raised to 0, so the products and loops built on the counts never see a
  // negative number.
  return std::max(
      TryRoundToInt(host.CalcValueOf(chart->objectName(), QString::fromUtf8(label), text)).value_or(0), 0);
}

} // namespace

// Climbs from the chart through its parents to the first trend popup that has both a chart and its
// own rows. Without one, or with popupCopy false, the shared ControlsT rows are returned.
TDataSet &TTrends::ChartRows(QWidget *chart, bool popupCopy) {
  // A trend popup's chart has its row in the popup's own copy.
  if (popupCopy)
    for (QWidget *w = chart->parentWidget(); w; w = w->parentWidget())
      if (auto *popup = qobject_cast<TPopupMapForm *>(w); popup && popup->Grafikon && popup->ControlsT)
        return *popup->ControlsT;
  return dm.DataSet(QStringLiteral("ControlsT"));
}

// Collects the chart's settings and current values into one input, runs the form on it and writes
// the edited table back as one register block. Any early return leaves the registers as they were.
void TTrends::ChartControlClick(QWidget *sender) {
  if (!sender)
    return;
  Guarded([&] {
    TDataSet &row = ChartRows(sender, true);
    if (!row.Active() || !row.Locate(QStringLiteral("ID"), Tag(sender)))
      return;
    // Tested before the user's rights, so a read-only chart gives its message to users without
    // rights too.
    if (row.FieldByName("ReadOnly").AsBoolean()) {
      host.ShowMessage(QStringLiteral("Ez a grafikon csak olvasható! A módosítása nem engedélyezett."));
      return;
    }
    if (!host.UserOkForComp(sender, row.FieldByName("Rights").AsInteger()))
      return;

    TParGrafInput in;
    in.Kind = row.FieldByName("DisplayContent").AsInteger();
    const bool edits = in.Kind == 0 || in.Kind == 1;
    in.Setup.Breakpoints = CountOf(host, sender, row, "CaptionValueMin", "Töréspontok");
    in.Setup.Curves = std::min(CountOf(host, sender, row, "CaptionValueMax", "Grafikonok"), kMaxCurves);
    in.Setup.OneDay = in.Kind == 0;
    in.Setup.XCanSame = row.FieldByName("XCanSame").AsBoolean();
    in.Setup.XMinimum = FloatOf(row.FieldByName("XMinimum"));
    in.Setup.XMaximum = FloatOf(row.FieldByName("XMaximum"));
    // The limits count only as a pair: with just one of them set, both are dropped and the form
    // scales the axis itself. The vertical limits below follow the same rule.
    if (!(in.Setup.XMinimum && in.Setup.XMaximum))
      in.Setup.XMinimum = in.Setup.XMaximum = std::nullopt;
    for (auto [column, label, target] : {std::tuple{"YMinimum", "Grafikon minimum", &in.YMinimum},
                                         std::tuple{"YMaximum", "Grafikon maximum", &in.YMaximum}})
      if (const QString text = row.FieldByName(column).AsString(); !text.trimmed().isEmpty())
        *target = host.CalcValueOf(sender->objectName(), QString::fromUtf8(label), text);
    if (!(in.YMinimum && in.YMaximum))
      in.YMinimum = in.YMaximum = std::nullopt;
    in.YIncrement = FloatOf(row.FieldByName("YIncrement"));
    in.XIncrement = FloatOf(row.FieldByName("XIncrement"));
    // Line k of the caption names curve k, so empty lines are kept as placeholders; such a curve
    // falls back to "Grafikon" and its number.
    in.Titles = row.FieldByName("Caption").AsString().split(QLatin1Char('\n'));
    for (QString &t : in.Titles)
      t = t.trimmed();
    QStringList reports;
    // Entries that are no whole number are left out. The rest count breakpoints from 1, while the
    // table's rows count from 0.
    for (const QString &f : ParseFixBreakPoints(row.FieldByName("FixToresPont").AsString(), reports))
      if (bool ok = false; f.toInt(&ok), ok)
        in.Fixed << f.toInt();
    for (const QString &r : reports)
      host.WErrorInfo(r);
    in.VerticalDim = row.FieldByName("VerticalDim").AsString();
    in.HorizontalDim = row.FieldByName("HorizontalDim").AsString();
    in.XDateTime = row.FieldByName("XDateTime").AsBoolean();
    in.YDateTime = row.FieldByName("YDateTime").AsBoolean();
    const int first = row.FieldByName("Alignment").AsInteger();

    // The block's variables: those from the first one on, in the current-value table's order.
    TDataSet &vars = dm.DataSet(QStringLiteral("ValuesNowT"));
    // One word per breakpoint for the X values and for each curve: 3 curves of 10 breakpoints make
    // 4 * 10 = 40 words. The product is taken in qsizetype because the breakpoint count has no
    // upper bound here.
    const qsizetype words = qsizetype(in.Setup.Curves + 1) * in.Setup.Breakpoints;
    QList<double> scales;
    int plcId = 0, fCode = 0, wordNo = 0;
    if (edits && vars.Active() && vars.Locate(QStringLiteral("ID"), first)) {
      in.FirstVarName = vars.FieldByName("ValueName").AsString();
      plcId = vars.FieldByName("PlcID").AsInteger();
      fCode = vars.FieldByName("FCode").AsInteger();
      wordNo = vars.FieldByName("WordNo").AsInteger();
      QList<double> values;
      // Values and scales grow together, so index w means the same variable in both; they end
      // early when the table runs out of rows.
      for (qsizetype w = 0; w < words && !vars.Eof(); ++w, vars.Next()) {
        values << vars.FieldByName("Value").AsFloat();
        scales << vars.FieldByName("Scale").AsFloat();
      }
      // Set only when the first variable was found. Without it the form has no rows from the PLC
      // and the code after the dialog writes nothing.
      in.Values = values;
    }

    QWidget *owner = sender->window() ? sender->window() : host.MainWindow();
    TParGrafForm form(in, qobject_cast<TChartControl *>(sender), owner);
    // Takes over the owner's stay-on-top state, as a plain dialog could open behind a topmost
    // owner.
    if (owner)
      form.setWindowFlag(Qt::WindowStaysOnTopHint, owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.WErrorInfo = [this](const QString &text) { host.WErrorInfo(text); };
    form.Help = [this](const QString &keyword) { host.HH(keyword); };
    const int result = ExecForm(form);
    sender->update();
    if (result != QDialog::Accepted || !edits || !in.Values)
      return;
    QString error;
    // The scales read with the values go back in here. No result means the table could not be
    // converted: the error text is shown and no register is touched.
    const std::optional<QList<quint16>> image = ParGrafImage(
        form.Table(), in.Setup.Breakpoints, in.Setup.Curves, scales,
        [&] {
          // The same naming rule as the form's legend, so both use one name for a curve.
          QStringList titles;
          for (int k = 1; k <= in.Setup.Curves; ++k)
            titles << (k - 1 < in.Titles.size() && !in.Titles[k - 1].isEmpty()
                           ? in.Titles[k - 1]
                           : QStringLiteral("Grafikon%1").arg(k));
          return titles;
        }(),
        error);
    if (!image) {
      host.WErrorInfo(error);
      return;
    }
    if (image->isEmpty())
      return;
    // The block goes out in one call, from the word number of its first variable.
    if (host.PlcConnected(plcId) || host.SimulatorDown())
      host.WriteRegisters(plcId, fCode, wordNo, *image);
  });
}

} // namespace tarvindo
