// Arbitrary text through the formula compiler and interpreter: expressions, programs with
// their subroutines, host-supplied byte code and calls of every built-in function. A run is
// bounded in steps and string length, since the language has loops without limits.
#include "ArtFormula.h"

#include <cstddef>
#include <cstdint>

using namespace tarvindo;

namespace {

void Configure(TArtFormula &f, uint8_t flags) {
  f.SetRunLimits(2000, 16384);
  f.SetCaseSensitiveString(flags & 1);
  f.SetUnQuotedString(flags & 2);
  f.SetNoLeadingZero(flags & 4);
  f.SetZeroEmptyString(flags & 8);
  f.SetAutoCreateVars(flags & 16);
  f.SetCaseSensitive(flags & 32);
  f.SetStoreLines(flags & 64);
  if (flags & 128) {
    f.SetExternGetVar(true);
    f.GetVarValue = [](const QString &name, int n, QString &v, bool) {
      v = QString::number(name.size() + n);
    };
    f.GetVarsCount = [](const QString &name, int &count, bool) { count = int(name.size() % 4); };
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2)
    return 0;
  const uint8_t mode = data[0] % 4;
  const uint8_t flags = data[1];
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
  TArtFormula f;
  Configure(f, flags);
  try {
    switch (mode) {
    case 0: { // an expression, twice: the second run comes from the cache
      TCalcItem vals[2] = {TCalcItem::Number(3), TCalcItem::String(QStringLiteral("x"))};
      for (int i = 0; i < 2; ++i) {
        try {
          f.ComputeStr(text, 2, {QStringLiteral("a"), QStringLiteral("b")}, vals);
        } catch (const ECalcError &) {
        }
      }
      break;
    }
    case 1: { // a program, then every subroutine with numbers as arguments
      f.CompileProgram(text);
      for (size_t i = 0; i < f.SubFormula().size(); ++i) {
        std::vector<TCalcItem> args(size_t(std::max(0, f.SubFormula()[i]->paramcount)), TCalcItem::Number(2));
        try {
          f.RunSub(int(i), args);
        } catch (const ECalcError &) {
        }
      }
      break;
    }
    case 2: { // byte code supplied by a host
      f.SetCompiled(QString(reinterpret_cast<const QChar *>(data + 2), qsizetype((size - 2) / 2)));
      f.Compute();
      break;
    }
    default: { // one built-in function with the rest as its argument list
      const auto &table = TArtFormula::BuiltinTable();
      const QString &name = table[size_t(flags) % table.size()]->name;
      if (name == QLatin1String("INPUT") || name == QLatin1String("MSG"))
        break; // dialogs need a host
      f.ComputeStr(name + QLatin1Char('(') + text + QLatin1Char(')'));
      break;
    }
    }
  } catch (const ECalcError &) {
  }
  return 0;
}
