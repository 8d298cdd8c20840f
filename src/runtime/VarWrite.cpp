#include "VarWrite.h"

#include "PlcFrm.h"
#include "PlcPorts.h"
#include "Rounding.h"
#include "Vars.h"

#include <bit>
#include <cfloat>
#include <cmath>

namespace tarvindo {

namespace {

constexpr double TwoTo63 = 9223372036854775808.0;
constexpr double TwoTo64 = 18446744073709551616.0;

[[noreturn]] void Refuse(const QString &varName, double raw, const QString &why) {
  throw TVarConvertError((varName + QStringLiteral(": a(z) ") + FloatToStrDot(raw) +
                          QStringLiteral(" nyers érték nem írható a PLC-be (") + why + QLatin1Char(')'))
                             .toStdString());
}

// The range of a whole-number type: from 'Low' up to, not including, 'End'.
struct TWholeRange {
  double Low;
  double End;
  const char *Text;
};

constexpr TWholeRange WordRange{0, 65536.0, "0..65535"};
constexpr TWholeRange SignedWordRange{-32768.0, 32768.0, "-32768..32767"};
constexpr TWholeRange DWordRange{0, 4294967296.0, "0..4294967295"};
constexpr TWholeRange SignedDWordRange{-2147483648.0, 2147483648.0, "-2147483648..2147483647"};
constexpr TWholeRange QWordRange{0, TwoTo64, "0..18446744073709551615"};
constexpr TWholeRange SignedQWordRange{-TwoTo63, TwoTo63, "-9223372036854775808..9223372036854775807"};

// The raw value rounded to a whole number within 'range', as the bits of 64: a value beyond the
// type's range would reach the PLC as another number (70000 as a Word is 4464, -1 is 65535).
quint64 WholeBits(double raw, const TWholeRange &range, const QString &varName) {
  const double r = RoundHalfEven(raw);
  if (!(r >= range.Low && r < range.End))
    Refuse(varName, raw, QStringLiteral("kívül esik a típusa tartományán: ") + QLatin1String(range.Text));
  return r >= TwoTo63 ? quint64(r) : quint64(qint64(r));
}

// 'n' words of 'bits', the least significant first when 'lowFirst'.
QList<quint16> Words(quint64 bits, int n, bool lowFirst) {
  QList<quint16> words(n);
  for (int i = 0; i < n; ++i)
    words[lowFirst ? i : n - 1 - i] = quint16(bits >> (16 * i));
  return words;
}

} // namespace

TVarWrite EncodeVarWrite(int vType, int fCode, int wrWordNo, int bitNo, double raw, const TWordOrder &order,
                         const QString &varName) {
  TVarWrite w;
  w.FCode = fCode;
  w.WordNo = wrWordNo;
  if (vType == 10)
    return w; // a String is not written
  if (!std::isfinite(raw))
    Refuse(varName, raw, QStringLiteral("nem véges szám"));
  switch (vType) {
  case 1:
  case 11:
    w.Kind = TVarWrite::One;
    w.Value = raw != 0 ? 1 : 0;
    // Bit32: the bits from 16 on lie in the next register.
    if (bitNo < 16) {
      w.BitNo = bitNo;
    } else {
      w.WordNo = wrWordNo + 1;
      w.BitNo = bitNo - 16;
    }
    return w;
  case 2:
  case 3:
    w.Kind = TVarWrite::One;
    w.Value = quint16(WholeBits(raw, vType == 2 ? WordRange : SignedWordRange, varName));
    return w;
  case 4:
  case 5:
    w.Kind = TVarWrite::More;
    w.Words = Words(quint32(WholeBits(raw, vType == 4 ? DWordRange : SignedDWordRange, varName)), 2,
                    order.DWordOrderLH);
    return w;
  case 6:
  case 7:
    w.Kind = TVarWrite::More;
    w.Words =
        Words(WholeBits(raw, vType == 6 ? QWordRange : SignedQWordRange, varName), 4, order.DWordOrderLH);
    return w;
  case 8:
    // A double beyond the single-precision range has no single to become.
    if (std::fabs(raw) > FLT_MAX)
      Refuse(varName, raw, QStringLiteral("túl nagy egyszeres pontosságú számnak"));
    w.Kind = TVarWrite::More;
    w.Words = Words(std::bit_cast<quint32>(float(raw)), 2, order.SingleOrderLH == 1);
    return w;
  case 9:
    w.Kind = TVarWrite::More;
    w.Words = Words(std::bit_cast<quint64>(raw), 4, order.DWordOrderLH);
    return w;
  default:
    return w;
  }
}

bool WritePLC(IPlcPorts &plcs, int plcId, int fCode, int wordNo, int bitNo, int value) {
  TPlcForm *plc = plcs.GetPLCForm(plcId);
  return plc && plc->WritePlc(fCode, wordNo, bitNo, value);
}

bool WritePLCMore(IPlcPorts &plcs, int plcId, int fCode, int wordNo, const QList<quint16> &values) {
  TPlcForm *plc = plcs.GetPLCForm(plcId);
  return plc && plc->WritePlcMore(fCode, wordNo, values);
}

bool WriteVarToPlc(IPlcPorts &plcs, const TVar &v, double newValue) {
  // A division by a scale of 0 has no value to write.
  if (v.Scale == 0)
    throw TVarConvertError(
        (v.VarName() + QStringLiteral(": 0 skálával nem írható érték a PLC-be")).toStdString());
  const double raw = newValue / v.Scale;
  TPlcForm *plc = plcs.GetPLCForm(v.PlcID);
  if (!plc)
    return false;
  const TVarWrite w =
      EncodeVarWrite(v.VType, v.FCode, v.WrModbusWordNo, v.BitNo, raw, plc->WordOrder(), v.VarName());
  // A write the PLC object or its port refuses is reported there, once, with its address.
  if (w.Kind == TVarWrite::One)
    return WritePLC(plcs, v.PlcID, w.FCode, w.WordNo, w.BitNo, w.Value);
  if (w.Kind == TVarWrite::More)
    return WritePLCMore(plcs, v.PlcID, w.FCode, w.WordNo, w.Words);
  return true;
}

} // namespace tarvindo
