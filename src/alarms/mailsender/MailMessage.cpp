#include "MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUuid>

#include <stdexcept>

namespace tarvindo {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

bool IsPlainAscii(const QString &text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7e)
      return false;
  return true;
}

// Base64 in lines of 76 characters, each ended by CR LF (RFC 2045, 6.8).
QByteArray Base64Lines(const QByteArray &data) {
  const QByteArray b64 = data.toBase64();
  QByteArray out;
  out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
  for (qsizetype i = 0; i < b64.size(); i += 76)
    out += b64.mid(i, 76) + kCrLf;
  return out;
}

// A header value: as it is when it is printable ASCII, otherwise RFC 2047 encoded words of UTF-8,
// each at most 75 characters and never splitting a character, folded onto continuation lines.
// Line breaks inside the value become blanks, so that a value cannot start another header.
QByteArray HeaderText(QString text) {
  text.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
  if (IsPlainAscii(text))
    return text.toLatin1();
  QList<QByteArray> words;
  QByteArray chunk;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray c = text.mid(i, n).toUtf8();
    i += n;
    // 45 bytes make 60 characters of base64: 72 with "=?UTF-8?B?" and "?=".
    if (chunk.size() + c.size() > 45) {
      words.append(chunk);
      chunk.clear();
    }
    chunk += c;
  }
  words.append(chunk);
  QByteArray out;
  for (const QByteArray &w : std::as_const(words)) {
    if (!out.isEmpty())
      out += kCrLf + ' ';
    out += "=?UTF-8?B?" + w.toBase64() + "?=";
  }
  return out;
}

// The file name parameter of an attachment: quoted when it is printable ASCII, otherwise in the
// UTF-8 form of RFC 2231.
QByteArray FileNameParameter(const QString &name) {
  if (IsPlainAscii(name)) {
    QByteArray quoted = name.toLatin1();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return "filename=\"" + quoted + '"';
  }
  return "filename*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

QByteArray TextPart(const QString &body) {
  QString text = body;
  // The canonical form of text: every line ended by CR LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return "Content-Type: text/plain; charset=UTF-8" + kCrLf + "Content-Transfer-Encoding: base64" + kCrLf +
         kCrLf + Base64Lines(text.toUtf8());
}

QByteArray FilePart(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QStringLiteral("a csatolt fájl nem olvasható: %1 (%2)").arg(path, f.errorString()).toStdString());
  const QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError)
    throw std::runtime_error(
        QStringLiteral("a csatolt fájl nem olvasható: %1 (%2)").arg(path, f.errorString()).toStdString());
  const QString name = QFileInfo(path).fileName();
  const QString type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
  return "Content-Type: " + type.toLatin1() + kCrLf + "Content-Disposition: attachment; " +
         FileNameParameter(name) + kCrLf + "Content-Transfer-Encoding: base64" + kCrLf + kCrLf +
         Base64Lines(data);
}

} // namespace

QStringList SplitRecipients(const QString &toAddr) {
  QStringList out;
  for (const QString &part : toAddr.split(QRegularExpression(QStringLiteral("[;,]")))) {
    const QString a = part.trimmed();
    if (!a.isEmpty())
      out.append(a);
  }
  return out;
}

QStringList SplitSentFiles(const QString &sentFiles) {
  QStringList out;
  for (const QString &line : sentFiles.split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
    if (!line.trimmed().isEmpty())
      out.append(line);
  }
  return out;
}

bool IsMailAddress(const QString &address) {
  static const QRegularExpression re(
      QStringLiteral("^[^\\s<>\"@,;()\\[\\]\\\\]+@[^\\s<>\"@,;()\\[\\]\\\\]+$"));
  for (const QChar c : address)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      return false;
  return re.match(address).hasMatch();
}

QByteArray MimeMessage(const TOutgoingMail &mail, const QDateTime &date) {
  const QString domain = mail.From.section(QLatin1Char('@'), -1);
  const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
  QByteArray out = "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + kCrLf;
  out += "From: " + mail.From.toUtf8() + kCrLf;
  out += "To: " + mail.To.join(QStringLiteral(",\r\n ")).toUtf8() + kCrLf;
  out += "Subject: " + HeaderText(mail.Subject) + kCrLf;
  out += "Message-ID: <" + id + '@' + domain.toUtf8() + '>' + kCrLf;
  out += "MIME-Version: 1.0" + kCrLf;
  if (mail.Files.isEmpty())
    return out + TextPart(mail.Body);
  const QByteArray boundary = "=_tarvindo_" + id;
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrLf + kCrLf;
  out += "--" + boundary + kCrLf + TextPart(mail.Body);
  for (const QString &path : mail.Files)
    out += "--" + boundary + kCrLf + FilePart(path);
  return out + "--" + boundary + "--" + kCrLf;
}

} // namespace tarvindo
