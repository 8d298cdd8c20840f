/*
 * Raises arithmetic faults and converts numbers to and from text. The inline CheckFloat hands a
 * non-finite result to CheckFloatSlow, which works out from the operands whether to raise and with
 * which message. FloatToStrG writes at most 15 significant digits, and TryStrToFloat checks the
 * grammar itself before std::from_chars computes the value, so neither direction depends on the C
 * locale. StrToFloatC turns a refusal into EConvertError.
 */
#include "CalcItem.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tarvindo {

const char *const kMsgOverflow = "Floating point overflow";
const char *const kMsgZeroDivide = "Floating point division by zero";
const char *const kMsgInvalidOp = "Invalid floating point operation";
const char *const kMsgIntDivByZero = "Division by zero";

void RaiseMath(const char *message) {
  throw EMathError(QString::fromLatin1(message));
}

void CheckFloatSlow(double r, double a, double b, bool division) {
  if (std::isfinite(r))
    return;
  // A NaN operand passes through silently; a NaN born here, as from 0/0 or INF-INF, is an invalid
  // operation.
  if (std::isnan(r)) {
    if (std::isnan(a) || std::isnan(b))
      return;
    RaiseMath(kMsgInvalidOp);
  }
  // An infinite operand explains an infinite result, so INF+1 raises nothing.
  if (!std::isfinite(a) || !std::isfinite(b))
    return;
  RaiseMath(division ? kMsgZeroDivide : kMsgOverflow);
}

QString FloatToStrG(double v) {
  if (std::isnan(v))
    return QStringLiteral("NAN");
  if (std::isinf(v))
    return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (v == 0)
    return QStringLiteral("0");
  // Integral values below 1E15 are written exactly, without the general path.
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
    char ibuf[24];
    auto r = std::to_chars(ibuf, ibuf + sizeof ibuf, static_cast<qint64>(v));
    return QString::fromLatin1(ibuf, r.ptr - ibuf);
  }

  char buf[64];
  // d.dddddddddddddde±x: 15 significant digits, rounded.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  *res.ptr = 0;
  // Precision 14 gives one digit before the point and 14 after it, so 15 characters fit here.
  char digits[16];
  int nd = 0;
  const char *q = buf;
  for (; *q && *q != 'e'; ++q)
    if (*q >= '0' && *q <= '9')
      digits[nd++] = *q;
  int exp = 0;
  // std::from_chars refuses a leading '+', so it is stepped over.
  if (*q == 'e')
    std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), res.ptr, exp);
  while (nd > 1 && digits[nd - 1] == '0')
    --nd;

  char out[64];
  int n = 0;
  if (v < 0)
    out[n++] = '-';
  if (exp >= 15 || exp < -5) {
    out[n++] = digits[0];
    if (nd > 1) {
      out[n++] = '.';
      for (int i = 1; i < nd; ++i)
        out[n++] = digits[i];
    }
    out[n++] = 'E';
    if (exp < 0) {
      out[n++] = '-';
      exp = -exp;
    }
    auto r2 = std::to_chars(out + n, out + sizeof out, exp);
    n = int(r2.ptr - out);
  } else if (exp >= 0) {
    // Rounding can leave fewer digits than integer places: 99999999999999.99 becomes the digit 1
    // with exp 14, and zeros fill the rest.
    for (int i = 0; i <= exp; ++i)
      out[n++] = i < nd ? digits[i] : '0';
    if (nd > exp + 1) {
      out[n++] = '.';
      for (int i = exp + 1; i < nd; ++i)
        out[n++] = digits[i];
    }
  } else {
    out[n++] = '0';
    out[n++] = '.';
    // 0.00012 has exp -4, so three zeros go before the digits 12.
    for (int i = 0; i < -exp - 1; ++i)
      out[n++] = '0';
    for (int i = 0; i < nd; ++i)
      out[n++] = digits[i];
  }
  return QString::fromLatin1(out, n);
}

bool TryStrToFloat(const QString &text, double &value) {
  const QChar *s = text.constData();
  qsizetype b = 0, e = text.size();
  while (b < e && s[b] == u' ')
    ++b;
  while (e > b && s[e - 1] == u' ')
    --e;
  if (b == e)
    return false;
  char stackBuf[128];
  std::string heapBuf;
  char *buf = stackBuf;
  if (e - b >= qsizetype(sizeof stackBuf)) {
    heapBuf.resize(size_t(e - b) + 1);
    buf = heapBuf.data();
  }
  qsizetype n = 0, i = b;
  bool negative = false;
  if (s[i] == u'+' || s[i] == u'-') {
    // The sign stays out of buf because std::from_chars takes no '+'; it is applied to the
    // finished value.
    negative = s[i] == u'-';
    ++i;
  }
  int mantDigits = 0;
  while (i < e && s[i] >= u'0' && s[i] <= u'9') {
    buf[n++] = char(s[i++].unicode());
    ++mantDigits;
  }
  if (i < e && s[i] == u'.') {
    buf[n++] = '.';
    ++i;
    while (i < e && s[i] >= u'0' && s[i] <= u'9') {
      buf[n++] = char(s[i++].unicode());
      ++mantDigits;
    }
  }
  // "5." and ".5" pass, a lone point or sign does not.
  if (mantDigits == 0)
    return false;
  bool negExp = false;
  if (i < e && (s[i] == u'e' || s[i] == u'E')) {
    buf[n++] = 'e';
    ++i;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) {
      negExp = s[i] == u'-';
      buf[n++] = char(s[i++].unicode());
    }
    int expDigits = 0;
    while (i < e && s[i] >= u'0' && s[i] <= u'9') {
      buf[n++] = char(s[i++].unicode());
      ++expDigits;
    }
    if (expDigits == 0)
      return false;
  }
  if (i != e)
    return false;
  double d = 0;
  auto r = std::from_chars(buf, buf + n, d);
  // The same error code reports too large and too small; the exponent's sign tells them apart, so
  // 1e-400 reads as 0 and 1e400 is refused.
  if (r.ec == std::errc::result_out_of_range) {
    if (!negExp)
      return false; // beyond the range of a double
    d = 0;
  } else if (r.ec != std::errc() || r.ptr != buf + n) {
    return false;
  }
  // Written only on success; a refused text leaves the caller's variable as it was.
  value = negative ? -d : d;
  return true;
}

double StrToFloatC(const QString &text) {
  double v;
  if (!TryStrToFloat(text, v))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return v;
}

} // namespace tarvindo
