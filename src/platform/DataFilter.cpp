#include "DataFilter.h"

#include "CaseFold.h"

namespace tarvindo {

namespace {

// The LIKE mask as an anchored pattern: '%' and '*' any run, '_' and '?' one character. It is
// matched against folded texts (CaseFold.h), so it is folded itself.
QRegularExpression LikeMask(const QString &pattern) {
  QString rx;
  for (const QChar c : FoldCase(pattern)) {
    if (c == QLatin1Char('%') || c == QLatin1Char('*'))
      rx += QStringLiteral(".*");
    else if (c == QLatin1Char('_') || c == QLatin1Char('?'))
      rx += QLatin1Char('.');
    else
      rx += QRegularExpression::escape(QString(c));
  }
  return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                            QRegularExpression::DotMatchesEverythingOption);
}

struct TFilterParser {
  const QString &s;
  const TTableDef &def;
  int p = 0;

  [[noreturn]] void Fail(const QString &what) const {
    // One arg: a '%' with digits in the filter's own text is not a place marker.
    throw EDatabaseError(
        QStringLiteral("Hibás szűrő (%1, %2. karakter): %3").arg(what, QString::number(p + 1), s));
  }
  void Skip() {
    while (p < s.size() && s[p].isSpace())
      ++p;
  }
  bool Keyword(const char *kw) {
    Skip();
    const QLatin1String k(kw);
    if (s.mid(p, k.size()).compare(k, Qt::CaseInsensitive) != 0)
      return false;
    const int e = p + int(k.size());
    if (e < s.size() && (s[e].isLetterOrNumber() || s[e] == QLatin1Char('_')))
      return false;
    p = e;
    return true;
  }
  // Expr -> And { OR And }
  TFilterNode Expr() {
    TFilterNode left = And();
    while (Keyword("or")) {
      TFilterNode n;
      n.kind = TFilterNode::Or;
      n.children.push_back(std::move(left));
      n.children.push_back(And());
      left = std::move(n);
    }
    return left;
  }
  // And -> Cond { AND Cond }
  TFilterNode And() {
    TFilterNode left = Cond();
    while (Keyword("and")) {
      TFilterNode n;
      n.kind = TFilterNode::And;
      n.children.push_back(std::move(left));
      n.children.push_back(Cond());
      left = std::move(n);
    }
    return left;
  }
  // Cond -> '(' Expr ')' | Field Op Value;  Field -> name | '[' name ']'
  TFilterNode Cond() {
    Skip();
    if (p < s.size() && s[p] == QLatin1Char('(')) {
      ++p;
      TFilterNode n = Expr();
      Skip();
      if (p >= s.size() || s[p] != QLatin1Char(')'))
        Fail(QStringLiteral("')' hiányzik"));
      ++p;
      return n;
    }
    QString name;
    if (p < s.size() && s[p] == QLatin1Char('[')) {
      const int e = s.indexOf(QLatin1Char(']'), p);
      if (e < 0)
        Fail(QStringLiteral("']' hiányzik"));
      name = s.mid(p + 1, e - p - 1);
      p = e + 1;
    } else {
      const int b = p;
      while (p < s.size() && (s[p].isLetterOrNumber() || s[p] == QLatin1Char('_')))
        ++p;
      name = s.mid(b, p - b);
    }
    if (name.isEmpty())
      Fail(QStringLiteral("mezőnév várható"));
    TFilterNode n;
    n.field = def.IndexOf(name);
    if (n.field < 0)
      Fail(QStringLiteral("ismeretlen mező: ") + name);
    n.op = Op();
    n.value = Value();
    if (!n.value.isNull())
      n.literal = NormalizeValue(def.fields[n.field].type, n.value);
    if (n.op == foLike)
      n.mask = LikeMask(n.value.toString());
    return n;
  }
  // Op -> = | <> | < | > | <= | >= | LIKE
  TFilterOp Op() {
    Skip();
    // Two-character operators first: "<" would take the start of "<=".
    static const std::pair<const char *, TFilterOp> ops[] = {{"<>", foNotEqual},     {"<=", foLessEqual},
                                                             {">=", foGreaterEqual}, {"=", foEqual},
                                                             {"<", foLess},          {">", foGreater}};
    for (const auto &[text, op] : ops) {
      const QLatin1String t(text);
      if (s.mid(p, t.size()) == t) {
        p += int(t.size());
        return op;
      }
    }
    if (!Keyword("like"))
      Fail(QStringLiteral("relációs jel várható"));
    return foLike;
  }
  // Value -> 'text' | "text" | number | TRUE | FALSE | NULL  (a quote is doubled inside a text)
  QVariant Value() {
    Skip();
    if (p >= s.size())
      Fail(QStringLiteral("érték várható"));
    if (s[p] == QLatin1Char('\'') || s[p] == QLatin1Char('"')) {
      const QChar q = s[p++];
      QString v;
      for (;;) {
        if (p >= s.size())
          Fail(QStringLiteral("lezáratlan szöveg"));
        if (s[p] == q) {
          if (p + 1 < s.size() && s[p + 1] == q) {
            v += q;
            p += 2;
            continue;
          }
          ++p;
          return v;
        }
        v += s[p++];
      }
    }
    if (Keyword("true"))
      return true;
    if (Keyword("false"))
      return false;
    if (Keyword("null"))
      return QVariant();
    const int b = p;
    if (p < s.size() && (s[p] == QLatin1Char('-') || s[p] == QLatin1Char('+')))
      ++p;
    while (p < s.size() && (s[p].isDigit() || s[p] == QLatin1Char('.')))
      ++p;
    bool ok = false;
    const QString t = s.mid(b, p - b);
    if (!t.contains(QLatin1Char('.'))) {
      const qlonglong i = t.toLongLong(&ok);
      if (ok)
        return i;
    }
    const double d = t.toDouble(&ok);
    if (!ok)
      Fail(QStringLiteral("érték várható"));
    return d;
  }
};

} // namespace

std::unique_ptr<TFilterNode> ParseFilter(const QString &text, const TTableDef &def) {
  if (text.trimmed().isEmpty())
    return nullptr;
  TFilterParser parser{text, def};
  auto tree = std::make_unique<TFilterNode>(parser.Expr());
  parser.Skip();
  if (parser.p < text.size())
    parser.Fail(QStringLiteral("fölösleges szöveg"));
  return tree;
}

bool FilterAccepts(const TFilterNode &n, const TTableDef &def, const TRecord &rec) {
  switch (n.kind) {
  case TFilterNode::And:
    return FilterAccepts(n.children[0], def, rec) && FilterAccepts(n.children[1], def, rec);
  case TFilterNode::Or:
    return FilterAccepts(n.children[0], def, rec) || FilterAccepts(n.children[1], def, rec);
  case TFilterNode::Compare:
    break;
  }
  const TFieldType t = def.fields[n.field].type;
  const QVariant v = NormalizeValue(t, rec[n.field]);
  if (v.isNull() || n.literal.isNull()) {
    if (n.op == foEqual)
      return v.isNull() && n.literal.isNull();
    if (n.op == foNotEqual)
      return v.isNull() != n.literal.isNull();
    return false;
  }
  if (n.op == foLike)
    return n.mask.match(FoldCase(v.toString())).hasMatch();
  const int c = CompareValues(v, n.literal, t != TFieldType::Blob);
  switch (n.op) {
  case foEqual:
    return c == 0;
  case foNotEqual:
    return c != 0;
  case foLess:
    return c < 0;
  case foGreater:
    return c > 0;
  case foLessEqual:
    return c <= 0;
  case foGreaterEqual:
  case foLike:
    break;
  }
  return c >= 0;
}

QLatin1String FilterOpText(TFilterOp op) {
  switch (op) {
  case foEqual:
    return QLatin1String("=");
  case foNotEqual:
    return QLatin1String("<>");
  case foLess:
    return QLatin1String("<");
  case foGreater:
    return QLatin1String(">");
  case foLessEqual:
    return QLatin1String("<=");
  case foGreaterEqual:
    return QLatin1String(">=");
  case foLike:
    return QLatin1String("LIKE");
  }
  return QLatin1String("=");
}

} // namespace tarvindo
