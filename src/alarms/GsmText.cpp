#include "GsmText.h"

#include <iterator>

namespace tarvindo {

namespace {

// The control characters by name, codes 0 to 31 in order.
const char *const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                       "BS",  "TAB", "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                       "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// The byte a name between angle brackets stands for; -1 when it stands for none.
int CodeOf(const QString &name) {
  const QString upper = name.toUpper();
  for (int code = 0; code < 32; ++code)
    if (upper == QLatin1String(kControlNames[code]))
      return code;
  const QString digits = upper.startsWith(QLatin1String("0X")) ? upper.mid(2) : upper;
  // Hexadecimal digits only: the number parser would also take a sign, blanks or a second "0x".
  if (digits.isEmpty() || digits.size() > 4)
    return -1;
  for (QChar c : digits)
    if (!c.isDigit() && (c < u'A' || c > u'F'))
      return -1;
  const int code = digits.toInt(nullptr, 16);
  return code <= 255 ? code : -1;
}

// The GSM 7-bit default alphabet, codes 0 to 127 in order. Code 27 is the escape to the extension
// table, which no character is sent through: it stands as U+FFFF, which is no text's character.
const char16_t kGsmAlphabet[] = u"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\uFFFFÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
                                u"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà";
static_assert(std::size(kGsmAlphabet) == 129);

// The Hungarian letters the alphabet lacks and the letters they go as.
const char16_t kGsmStandIns[][2] = {{u'á', u'a'}, {u'í', u'i'}, {u'ó', u'o'}, {u'ú', u'u'},
                                    {u'ő', u'ö'}, {u'ű', u'ü'}, {u'Á', u'A'}, {u'Í', u'I'},
                                    {u'Ó', u'O'}, {u'Ú', u'U'}, {u'Ő', u'Ö'}, {u'Ű', u'Ü'}};

bool IsLeftOut(char32_t c) {
  return c != u'\n' && c != u'\r' && (c < 0x20 || (c >= 0x7F && c < 0xA0));
}

} // namespace

QByteArray GsmSmsBytes(const QString &text) {
  QByteArray out;
  for (char32_t c : text.toUcs4()) {
    if (IsLeftOut(c))
      continue;
    for (const auto &standIn : kGsmStandIns)
      if (c == standIn[0])
        c = standIn[1];
    char code = '?';
    // Ctrl-Z's place holds Ξ, which would end the text.
    for (int i = 0; i < 128; ++i)
      if (i != 26 && c == kGsmAlphabet[i]) {
        code = char(i);
        break;
      }
    out += code;
  }
  return out;
}

QByteArray ParseGsmCommand(const QString &text, QString *error) {
  QString s = text;
  if (const int comment = s.indexOf(QLatin1String("//")); comment >= 0)
    s.truncate(comment);
  bool bad = false;
  for (qsizetype at = s.indexOf(u'<'); at >= 0; at = s.indexOf(u'<', at)) {
    if (at + 1 < s.size() && s[at + 1] == u'<') {
      s.remove(at, 1);
      ++at;
      continue;
    }
    const qsizetype close = s.indexOf(u'>', at + 1);
    const int code = close < 0 ? -1 : CodeOf(s.mid(at + 1, close - at - 1));
    if (code < 0) {
      bad = true;
    } else {
      s.replace(at, close - at + 1, QChar(code));
    }
    ++at;
  }
  if (bad && error)
    *error = QStringLiteral("Hibás Gsm Reset parancs: ") + text;
  return s.toLatin1();
}

QString InternationalNumber(const QString &number) {
  QString n;
  n.reserve(number.size());
  for (QChar c : number)
    if (!c.isSpace())
      n += c;
  if (n.startsWith(u'+'))
    n.remove(0, 1);
  else if (n.startsWith(QLatin1String("00")))
    n.remove(0, 2);
  else if (n.startsWith(QLatin1String("06")))
    n.replace(0, 2, QStringLiteral("36"));
  return n;
}

bool SamePhoneNumber(const QString &number, const QString &configured) {
  const QString a = InternationalNumber(number);
  return !a.isEmpty() && a == InternationalNumber(configured);
}

} // namespace tarvindo
