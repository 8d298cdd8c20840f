#include "ErrorLine.h"

#include "ErrorLog.h"

#include <QPainter>
#include <QStyle>

namespace tarvindo {

namespace {

// More characters than any line is wide: the rest of a long text is never laid out.
constexpr int kShownLength = 4096;

} // namespace

TErrorLine::TErrorLine(QWidget *parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TErrorLine::SetReport(const QString &text) {
  setText(text);
  QString tip = ReportQuote(text, ToolTipLength);
  tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  tip.replace(u'\r', u'\n');
  setToolTip(tip);
}

QSize TErrorLine::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return QSize(m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom() + 2 * margin());
}

QSize TErrorLine::sizeHint() const {
  const QSize least = minimumSizeHint();
  return QSize(least.width() + 20 * fontMetrics().averageCharWidth(), least.height());
}

void TErrorLine::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const QString line =
      fontMetrics().elidedText(OneLine(text().left(kShownLength)), Qt::ElideRight, r.width());
  style()->drawItemText(&painter, r, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), line,
                        foregroundRole());
}

} // namespace tarvindo
