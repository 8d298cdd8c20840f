// Dataset layer costs: walking a project table against a raw Qt SQL loop, locating by key in a
// large memory table, and opening a huge recorded table sorted by time against a small one.
#include "MemTable.h"
#include "Schema.h"
#include "SqlDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace tarvindo;

namespace {

TFieldDef F(const char *name, TFieldType type, int size = 0) {
  return TFieldDef::Make(QLatin1String(name), type, size);
}

TTableDef VarsDef() {
  return {QStringLiteral("ValuesSets"),
          {F("ID", TFieldType::AutoInc), F("PlcID", TFieldType::Integer), F("Block", TFieldType::String, 20),
           F("ValueName", TFieldType::String, 50), F("LongName", TFieldType::String, 200),
           F("TypeI", TFieldType::Integer), F("WordNo", TFieldType::Integer), F("Scale", TFieldType::Float),
           F("Expression", TFieldType::Memo), F("WriteToPlc", TFieldType::Boolean)},
          {}};
}

TTableDef EventsDef(const QString &name) {
  return {name,
          {F("ID", TFieldType::AutoInc), F("Idopont", TFieldType::DateTime), F("Message", TFieldType::Memo),
           F("UserId", TFieldType::Integer), F("Acknowledge", TFieldType::Boolean)},
          {{QStringLiteral("Idopont"), QStringLiteral("ID")}}};
}

template <typename Fn> double BestMs(int runs, Fn fn) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    fn();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void FillVars(TConnection &c, int rows) {
  TSqlTable t(VarsDef(), &c);
  CreateTableFromFields(t);
  c.BeginTrans();
  QSqlQuery q(c.Database());
  q.prepare(QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, LongName, TypeI, WordNo, Scale, "
                           "Expression, WriteToPlc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  for (int i = 0; i < rows; ++i) {
    q.addBindValue(i % 4);
    q.addBindValue(QStringLiteral("B%1").arg(i % 30));
    q.addBindValue(QStringLiteral("Var%1").arg(i));
    q.addBindValue(QStringLiteral("Long name of variable %1").arg(i));
    q.addBindValue(i % 11);
    q.addBindValue(i);
    q.addBindValue(i / 10.0);
    q.addBindValue(QStringLiteral("[B.Var%1] * 2").arg(i));
    q.addBindValue(i % 2);
    q.exec();
  }
  c.CommitTrans();
}

void FillEvents(TConnection &c, const QString &name, int rows) {
  TSqlTable t(EventsDef(name), &c);
  CreateTableFromFields(t);
  c.BeginTrans();
  QSqlQuery q(c.Database());
  q.prepare(
      QStringLiteral("INSERT INTO %1 (Idopont, Message, UserId, Acknowledge) VALUES (?, ?, ?, ?)").arg(name));
  const QDateTime t0(QDate(2020, 1, 1), QTime(0, 0));
  std::mt19937 rng(7);
  for (int i = 0; i < rows; ++i) {
    q.addBindValue(DateTimeStorageText(t0.addSecs(qint64(rng() % 150000000))));
    q.addBindValue(QStringLiteral("Event %1").arg(i));
    q.addBindValue(i % 9);
    q.addBindValue(i % 2);
    q.exec();
  }
  c.CommitTrans();
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TConnection conn(QStringLiteral("Bench"));
  conn.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                           dir.filePath(QStringLiteral("b.db")));
  conn.Open();

  const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray(); // profiling one part
  // 1. Walk a 10,000-row project table.
  FillVars(conn, 10000);
  qint64 sinkA = 0, sinkB = 0;
  if (only != "locate") {
    const auto walkOurs = [&] {
      sinkA = 0;
      TSqlTable t(VarsDef(), &conn);
      t.Open();
      for (t.First(); !t.Eof(); t.Next()) {
        sinkA += t.FieldByName("PlcID").AsInteger() + t.FieldByName("Block").AsString().size() +
                 t.FieldByName("ValueName").AsString().size() + t.FieldByName("LongName").AsString().size() +
                 t.FieldByName("TypeI").AsInteger() + t.FieldByName("WordNo").AsInteger() +
                 qint64(t.FieldByName("Scale").AsFloat()) + t.FieldByName("Expression").AsString().size() +
                 (t.FieldByName("WriteToPlc").AsBoolean() ? 1 : 0);
      }
    };
    const auto walkRaw = [&] {
      sinkB = 0;
      QSqlQuery q(conn.Database());
      q.setForwardOnly(true);
      q.exec(QStringLiteral("SELECT ID, PlcID, Block, ValueName, LongName, TypeI, WordNo, Scale, Expression, "
                            "WriteToPlc FROM ValuesSets ORDER BY ID"));
      while (q.next()) {
        sinkB += q.value(1).toInt() + q.value(2).toString().size() + q.value(3).toString().size() +
                 q.value(4).toString().size() + q.value(5).toInt() + q.value(6).toInt() +
                 qint64(q.value(7).toDouble()) + q.value(8).toString().size() + (q.value(9).toInt() ? 1 : 0);
      }
    };
    if (only == "walk-ours" || only == "walk-raw") { // one side alone, for profiling
      std::vector<double> t;
      for (int i = 0; i < 101; ++i)
        t.push_back(only == "walk-ours" ? BestMs(1, walkOurs) : BestMs(1, walkRaw));
      std::printf("%s alone (median): %.2f ms\n", only.constData(), Median(t));
      return 0;
    }
    // Interleaved rounds, each taking the two walks in turns, and the median of each: a machine
    // shared with other work slows both alike within a round.
    const int rounds = only == "walk" ? 101 : 31;
    std::vector<double> ours, raw, ratios;
    for (int i = 0; i < rounds; ++i) {
      double a = 0, b = 0;
      if (i % 2 == 0) {
        a = BestMs(1, walkOurs);
        b = BestMs(1, walkRaw);
      } else {
        b = BestMs(1, walkRaw);
        a = BestMs(1, walkOurs);
      }
      ours.push_back(a);
      raw.push_back(b);
      ratios.push_back(a / b);
    }
    if (sinkA != sinkB)
      std::fprintf(stderr, "walk results differ: %lld %lld\n", (long long)sinkA, (long long)sinkB);
    std::printf("walk 10000 rows dataset (median): %.2f ms\n", Median(ours));
    std::printf("walk 10000 rows raw QSqlQuery (median): %.2f ms\n", Median(raw));
    std::printf("ratio walk 10000 rows vs raw QSqlQuery: %.2f\n", Median(ratios));
    if (only == "walk")
      return 0;
  }

  // 2. Locate by key in a 100,000-row memory table.
  TMemTable mem(VarsDef());
  mem.Open();
  mem.DisableControls();
  for (int i = 0; i < 100000; ++i) {
    mem.Append();
    mem.FieldByName("ValueName").SetAsString(QStringLiteral("Var%1").arg(i));
    mem.FieldByName("WordNo").SetAsInteger(i);
    mem.Post();
  }
  mem.EnableControls();
  mem.Locate("ID", 1); // builds the keyed index
  std::mt19937 rng(11);
  const int locates = only == "locate" ? 2000000 : 200000;
  bool allFound = true;
  QElapsedTimer lt;
  lt.start();
  for (int i = 0; i < locates; ++i)
    allFound &= mem.Locate("ID", int(rng() % 100000) + 1);
  const double perLocate = lt.nsecsElapsed() / 1e3 / locates;
  if (!allFound)
    std::fprintf(stderr, "a locate missed\n");
  std::printf("memtable locate by key (100000 rows): %.3f us\n", perLocate);
  // the same at a tenth of the size: logarithmic growth shows as a small difference
  TMemTable small(VarsDef());
  small.Open();
  small.DisableControls();
  for (int i = 0; i < 10000; ++i) {
    small.Append();
    small.FieldByName("WordNo").SetAsInteger(i);
    small.Post();
  }
  small.EnableControls();
  small.Locate("ID", 1);
  lt.restart();
  for (int i = 0; i < locates; ++i)
    small.Locate("ID", int(rng() % 10000) + 1);
  const double perSmall = lt.nsecsElapsed() / 1e3 / locates;
  std::printf("memtable locate by key (10000 rows): %.3f us\n", perSmall);
  if (only == "locate")
    return 0;

  // 3. A recorded table of 1,000,000 rows sorted by time descending: open and read 100 rows.
  FillEvents(conn, QStringLiteral("EventsBig"), 1000000);
  FillEvents(conn, QStringLiteral("EventsSmall"), 1000);
  auto openRead = [&](const QString &name) {
    return BestMs(15, [&] {
      TSqlTable t(EventsDef(name), &conn);
      t.SetIndexFieldNames(QStringLiteral("Idopont DESC"));
      t.Open();
      qint64 s = 0;
      int n = 0;
      for (t.First(); !t.Eof() && n < 100; t.Next(), ++n)
        s += t.FieldByName("UserId").AsInteger() + t.FieldByName("Idopont").AsDateTime().time().second();
      sinkA += s;
    });
  };
  const double big = openRead(QStringLiteral("EventsBig"));
  const double smallT = openRead(QStringLiteral("EventsSmall"));
  std::printf("open 1000000-row table by time desc, read 100 rows: %.3f ms\n", big);
  std::printf("open 1000-row table by time desc, read 100 rows: %.3f ms\n", smallT);
  std::printf("ratio open recorded table 1000000 vs 1000 rows: %.2f\n", big / smallT);
  // Walking deep into it: per row as cheap as a plain query over the same order.
  const int deepRows = 200000;
  qint64 deepA = 0, deepB = 0;
  const double deepOurs = BestMs(1, [&] {
    TSqlTable t(EventsDef(QStringLiteral("EventsBig")), &conn);
    t.SetIndexFieldNames(QStringLiteral("Idopont DESC"));
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof() && n < deepRows; t.Next(), ++n)
      deepA += t.FieldByName("UserId").AsInteger() + t.FieldByName("Message").AsString().size();
  });
  const double deepRaw = BestMs(1, [&] {
    QSqlQuery q(conn.Database());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ID, Idopont, Message, UserId, Acknowledge FROM EventsBig "
                          "ORDER BY Idopont DESC, ID DESC LIMIT %1")
               .arg(deepRows));
    while (q.next())
      deepB += q.value(3).toInt() + q.value(2).toString().size();
  });
  if (deepA != deepB)
    std::fprintf(stderr, "deep walk results differ\n");
  std::printf("walk %d rows of the 1000000-row table by time desc: %.0f ms\n", deepRows, deepOurs);
  std::printf("walk %d rows by time desc, raw QSqlQuery: %.0f ms\n", deepRows, deepRaw);
  std::printf("ratio walk 1000000-row table by time desc vs raw QSqlQuery: %.2f\n", deepOurs / deepRaw);
  // Appending to the big table does not load it.
  const double append = BestMs(5, [&] {
    TSqlTable t(EventsDef(QStringLiteral("EventsBig")), &conn);
    t.SetIndexFieldNames(QStringLiteral("Idopont DESC"));
    t.Open();
    t.Append();
    t.FieldByName("Idopont").SetAsDateTime(QDateTime::currentDateTime());
    t.FieldByName("Message").SetAsString(QStringLiteral("new"));
    t.Post();
  });
  std::printf("open and append one row to the 1000000-row table: %.3f ms\n", append);
  return 0;
}
