#include "SqliteReader.h"

#include "CaseFold.h"

#include <QSqlDriver>
#include <QStringDecoder>

#include <sqlite3.h>

namespace tarvindo {

sqlite3 *SqliteHandle(const QSqlDatabase &db) {
  if (!db.isValid() || !db.isOpen() || !db.driver())
    return nullptr;
  const QVariant h = db.driver()->handle();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
    return nullptr;
  return *static_cast<sqlite3 *const *>(h.constData());
}

namespace {

// Finishes the statement whatever way the read ends.
struct TStatement {
  sqlite3_stmt *stmt = nullptr;
  ~TStatement() { sqlite3_finalize(stmt); }
};

[[noreturn]] void Fail(sqlite3 *db, const char *what, const QString &sql) {
  throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)) + QLatin1Char(' ') + QLatin1String(what) +
                           QStringLiteral("\r") + sql,
                       QString::number(sqlite3_extended_errcode(db)));
}

} // namespace

int BindSqliteValue(sqlite3_stmt *stmt, int at, const QVariant &v) {
  bool null = v.isNull();
  switch (v.metaType().id()) { // the driver binds these empty values as NULL too
  case QMetaType::QString:
    null = null || static_cast<const QString *>(v.constData())->isNull();
    break;
  case QMetaType::QByteArray:
    null = null || static_cast<const QByteArray *>(v.constData())->isNull();
    break;
  case QMetaType::QDateTime:
    null = null || !static_cast<const QDateTime *>(v.constData())->isValid();
    break;
  case QMetaType::QDate:
    null = null || !static_cast<const QDate *>(v.constData())->isValid();
    break;
  case QMetaType::QTime:
    null = null || !static_cast<const QTime *>(v.constData())->isValid();
    break;
  default:
    break;
  }
  if (null)
    return sqlite3_bind_null(stmt, at);
  switch (v.metaType().id()) {
  case QMetaType::QByteArray: {
    const auto *ba = static_cast<const QByteArray *>(v.constData());
    return sqlite3_bind_blob(stmt, at, ba->constData(), int(ba->size()), SQLITE_STATIC);
  }
  case QMetaType::Int:
  case QMetaType::Bool:
    return sqlite3_bind_int(stmt, at, v.toInt());
  case QMetaType::Double:
    return sqlite3_bind_double(stmt, at, v.toDouble());
  case QMetaType::UInt:
  case QMetaType::LongLong:
    return sqlite3_bind_int64(stmt, at, v.toLongLong());
  case QMetaType::QDateTime: {
    const QString s = v.toDateTime().toString(Qt::ISODateWithMs);
    return sqlite3_bind_text16(stmt, at, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
  }
  case QMetaType::QString: {
    const auto *s = static_cast<const QString *>(v.constData());
    return sqlite3_bind_text16(stmt, at, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
  }
  default: {
    const QString s = v.toString();
    return sqlite3_bind_text16(stmt, at, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
  }
  }
}

namespace {

bool IsAscii(const char *p, int len) {
  unsigned char any = 0;
  for (int i = 0; i < len; ++i)
    any |= static_cast<unsigned char>(p[i]);
  return any < 0x80;
}

// FoldCase(x): a text folded as CaseFold.h folds it; any other value as it is.
void FoldCaseFunction(sqlite3_context *ctx, int, sqlite3_value **argv) {
  sqlite3_value *v = argv[0];
  if (sqlite3_value_type(v) != SQLITE_TEXT) {
    sqlite3_result_value(ctx, v);
    return;
  }
  // Texts come as SQLite converts them, so bytes that are no UTF-8 fold as the driver reads them.
  const auto *p = static_cast<const QChar *>(sqlite3_value_text16(v));
  const int bytes = sqlite3_value_bytes16(v);
  if (!p) { // no memory for the conversion
    sqlite3_result_error_nomem(ctx);
    return;
  }
  try {
    const QString folded = FoldCase(QStringView(p, bytes / qsizetype(sizeof(QChar))));
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * sizeof(QChar)), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc &) {
    sqlite3_result_error_nomem(ctx);
  }
}

} // namespace

bool RegisterFoldCase(sqlite3 *db) {
  if (!db)
    return false;
  int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_INNOCUOUS
  flags |= SQLITE_INNOCUOUS;
#endif
  return sqlite3_create_function_v2(db, "FoldCase", 1, flags, nullptr, FoldCaseFunction, nullptr, nullptr,
                                    nullptr) == SQLITE_OK;
}

size_t ReadSqliteRows(sqlite3 *db, const QString &sql, const QVariantList &params,
                      const QVector<int> &fieldOfColumn, int nFields, std::vector<TRecord> &out, size_t n) {
  const QByteArray sqlUtf8 = sql.toUtf8();
  TStatement st;
  if (sqlite3_prepare_v3(db, sqlUtf8.constData(), int(sqlUtf8.size()), 0, &st.stmt, nullptr) != SQLITE_OK)
    Fail(db, "Unable to execute statement", sql);
  if (!st.stmt || sqlite3_bind_parameter_count(st.stmt) != params.size())
    throw EDatabaseError(QStringLiteral("Parameter count mismatch\r") + sql);
  for (int i = 0; i < params.size(); ++i)
    if (BindSqliteValue(st.stmt, i + 1, params[i]) != SQLITE_OK)
      Fail(db, "Unable to bind parameters", sql);
  const int nCols = int(fieldOfColumn.size());
  if (sqlite3_column_count(st.stmt) < nCols)
    throw EDatabaseError(QStringLiteral("Column count mismatch\r") + sql);
  // A leading byte-order mark is a character of the text, as the driver reads it.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  for (;;) {
    const int rc = sqlite3_step(st.stmt);
    if (rc == SQLITE_DONE)
      break;
    if (rc != SQLITE_ROW)
      Fail(db, "Unable to fetch row", sql);
    if (n == out.size())
      out.emplace_back(nFields);
    TRecord &r = out[n++];
    if (r.size() != nFields)
      r = TRecord(nFields);
    QVariant *values = r.data(); // detaches once, not per column
    for (int c = 0; c < nCols; ++c) {
      QVariant &v = values[fieldOfColumn[c]];
      switch (sqlite3_column_type(st.stmt, c)) {
      case SQLITE_INTEGER:
        v = QVariant(qint64(sqlite3_column_int64(st.stmt, c)));
        break;
      case SQLITE_FLOAT:
        v = QVariant(sqlite3_column_double(st.stmt, c));
        break;
      case SQLITE_NULL:
        v = QVariant(QMetaType::fromType<QString>());
        break;
      case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(st.stmt, c);
        v = QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st.stmt, c)));
        break;
      }
      default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, c));
        const int len = sqlite3_column_bytes(st.stmt, c);
        if (IsAscii(p, len)) { // most texts: widened as they are
          v = QVariant(QString::fromLatin1(p, len));
          break;
        }
        QString text = utf8.decode(QByteArrayView(p, len));
        if (utf8.hasError()) {
          // Bytes that are no UTF-8: SQLite's own conversion, whose replacement characters the
          // driver gives.
          utf8.resetState();
          text = QString(static_cast<const QChar *>(sqlite3_column_text16(st.stmt, c)),
                         sqlite3_column_bytes16(st.stmt, c) / qsizetype(sizeof(QChar)));
        }
        v = QVariant(std::move(text));
        break;
      }
      }
    }
  }
  return n;
}

} // namespace tarvindo
