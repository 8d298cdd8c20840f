// The simulator mode of a port: a scan that copies the simulated values into the PLC objects'
// images, where the decoding reads each variable, and reads and writes that go to the simulator
// table instead of a line.
#include "PortFrm.h"

#include "AddressSpace.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "Messages.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortTables.h"
#include "Schema.h"
#include "SqlDataSet.h"

#include <QSqlQuery>
#include <QStringBuilder>

#include <map>

namespace tarvindo {

namespace {

const QString kRead = QStringLiteral("read");

int IntOf(TDataSet &row, const char *field) {
  TField *f = row.FindField(field);
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// The address space a read row of 'fCode' fills: %MD and %MF are read with the holding registers.
int ReadSpaceOf(int fCode) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  return space ? space->ReadAs : fCode;
}

// The register image a write of 'fCode' lands in: the write codes 8 and 12 of the input side too.
std::array<quint16, ImageSize> *WriteImageOf(TPlcImages &images, int fCode) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  return space ? RegisterImageOf(images, *space) : nullptr;
}

// Keeps the current row of a table a user may be looking at while the port walks it.
class TKeepCurrent {
 public:
  explicit TKeepCurrent(TDataSet &d) : d(d) {
    if (!d.IsEmpty())
      id = d.FieldByName("ID").AsVariant();
    d.DisableControls();
  }
  ~TKeepCurrent() {
    try {
      if (!id.isNull())
        d.Locate(QStringLiteral("ID"), id);
    } catch (...) {
      // only the grid's position is lost
    }
    d.EnableControls();
  }
  TKeepCurrent(const TKeepCurrent &) = delete;
  TKeepCurrent &operator=(const TKeepCurrent &) = delete;

 private:
  TDataSet &d;
  QVariant id;
};

} // namespace

TRawLayout TPortForm::SimulatorLayout(TDataSet &row) {
  TRawLayout l;
  if (context.VarLayout && context.VarLayout(IntOf(row, "ID"), l))
    return l;
  l.VType = IntOf(row, "TypeI");
  l.FCode = IntOf(row, "FCode");
  l.ModbusWordNo = IntOf(row, "WordNo");
  l.BitNo = IntOf(row, "BitNo");
  return l;
}

// --- Scan --------------------------------------------------------------------------------------

std::vector<TPortForm::TSimWords> TPortForm::ApplySimulator(TPlcForm &plc, int plcId) {
  std::vector<TSimWords> placed;
  if (!context.Dm.HasDataSet(QStringLiteral("SimulatorCopyT")))
    return placed;
  TDataSet &copy = context.Dm.DataSet(QStringLiteral("SimulatorCopyT"));
  if (!copy.Active())
    return placed;
  const TWordOrder order = plc.WordOrder();
  for (copy.First(); !copy.Eof(); copy.Next()) {
    if (IntOf(copy, "PlcID") != plcId)
      continue;
    TRawLayout layout;
    try {
      layout = SimulatorLayout(copy);
      QList<quint16> words;
      if (EncodeRawValue(plc, layout, order, copy.FieldByName("AValue").AsFloat(), &words)) {
        if (!words.isEmpty())
          placed.push_back({ReadSpaceOf(layout.FCode), layout.ModbusWordNo, RegisterResultText(words)});
        continue;
      }
    } catch (...) {
      // falls through: the register of the value that would not convert reads 0
    }
    auto *image = RegisterImage(plc, layout.FCode);
    if (image && layout.ModbusWordNo >= 0 && layout.ModbusWordNo < ImageSize)
      (*image)[std::size_t(layout.ModbusWordNo)] = 0;
  }
  return placed;
}

void TPortForm::SimulatorScan() {
  StartTime = Now();
  SetState(plc_Scan);
  try {
    std::map<int, std::vector<TSimWords>> placed;
    for (PlcT.First(); !PlcT.Eof(); PlcT.Next()) {
      const int plcId = PlcT.FieldByName("PLCID").AsInteger();
      TPlcForm *plc = lists.GetPLCForm(plcId);
      if (!plc)
        continue;
      const int index = lists.IndexOf(plc);
      if (index >= 0 && index < context.Host.StatusPanelCount())
        context.Host.SetStatusText(index, QStringLiteral("Szimulátor"));
      // The values go into the images once a scan; every row of the PLC would put the same.
      auto done = placed.find(plcId);
      if (done == placed.end())
        done = placed.emplace(plcId, ApplySimulator(*plc, plcId)).first;
      if (PlcT.FieldByName("Operation").AsString() == kRead) {
        const int fCode = PlcT.FieldByName("FCode").AsInteger();
        const int base = PlcT.FieldByName("BaseAddr").AsInteger();
        const int end = base + PlcT.FieldByName("WordCount").AsInteger();
        QString text;
        for (const TSimWords &w : done->second)
          if (w.Space == ReadSpaceOf(fCode) && w.Address >= base && w.Address < end)
            text += w.Text;
        PlcT.Edit();
        SetResultText(PlcT, text);
        PlcT.Post();
        if (plc->PlcT.Locate(QStringLiteral("PLCID;FCode;BaseAddr"), {plcId, fCode, base})) {
          plc->PlcT.Edit();
          SetResultText(plc->PlcT, text);
          plc->PlcT.Post();
        }
        plc->SetReadResult(fCode, base, true);
      }
      plc->SetTimeOuts(0);
      plc->ScanEnded = true;
    }
    PlcT.First();
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm StartScan: ") + CurrentExceptionText());
  }
  SetState(plc_Done);
  DoneTime = Now();
  Timer.stop();
  postMessage(context.Host.ScanDoneTarget(), WM_ScanDone, 0, 0);
}

// --- Reads and writes that are not online ------------------------------------------------------

bool TPortForm::SimulatorRead(int plcId, int fCode, int regNo, int blocks) {
  try {
    TPlcForm *plc = lists.GetPLCForm(plcId);
    if (!plc)
      return true;
    TDataSet &sim = context.Dm.DataSet(QStringLiteral("SimulatorT"));
    const TWordOrder order = plc->WordOrder();
    TKeepCurrent keep(sim);
    for (int r = regNo; r < regNo + blocks; ++r) {
      try {
        if (!sim.Locate(QStringLiteral("PlcID;FCode;WordNo"), {plcId, fCode, r}) &&
            !AppendSimulatorRow(plcId, fCode, r, -1))
          continue;
        EncodeRawValue(*plc, SimulatorLayout(sim), order, sim.FieldByName("AValue").AsFloat());
      } catch (...) {
        // this register keeps what it had; the next one follows
      }
    }
    return true;
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Szimulátor olvasás hiba. ") + CurrentExceptionText());
    return false;
  }
}

bool TPortForm::AppendSimulatorRow(int plcId, int fCode, int wordNo, int bitNo) {
  TSqlQuery var(&context.Dm.Connection);
  var.SetSql(QStringLiteral("SELECT * FROM ValuesSets WHERE PlcID = :plc AND FCode = :f AND WordNo = :w") +
             (bitNo >= 0 ? QStringLiteral(" AND BitNo = :b") : QString()) + QStringLiteral(" ORDER BY ID"));
  var.SetParam(QStringLiteral("plc"), plcId);
  var.SetParam(QStringLiteral("f"), fCode);
  var.SetParam(QStringLiteral("w"), wordNo);
  if (bitNo >= 0)
    var.SetParam(QStringLiteral("b"), bitNo);
  var.Open();
  if (var.IsEmpty())
    return false;
  TDataSet &sim = context.Dm.DataSet(QStringLiteral("SimulatorT"));
  sim.Append();
  CopyRecordFields(sim, var);
  sim.FieldByName("AValue").SetAsFloat(0);
  sim.Post();
  return true;
}

// The written words go into the image as a PLC would keep them; every simulated variable that
// reads any of them takes its value from the image, so bits of a word, values of several words,
// either word order and %MD/%MF at their doubled address all follow the write.
int TPortForm::SimulatorTakeWrite(TPlcForm &plc, int plcId, int fCode, int regNo,
                                  const QList<quint16> &values, bool coil) {
  TDataSet &sim = context.Dm.DataSet(QStringLiteral("SimulatorT"));
  const int count = coil ? 1 : int(values.size());
  std::array<quint16, ImageSize> *image = nullptr;
  if (coil) {
    auto &bits = fCode == 2 ? plc.PlcInputs : plc.PlcBits;
    if (regNo >= 0 && regNo < ImageSize)
      bits[std::size_t(regNo)] = values.value(0) != 0 ? 1 : 0;
  } else {
    image = WriteImageOf(plc, fCode);
    if (!image)
      return 0;
    for (int q = 0; q < count && regNo + q < ImageSize; ++q)
      (*image)[std::size_t(regNo + q)] = values[q];
  }
  const TWordOrder order = plc.WordOrder();
  const auto reads = [&](const TRawLayout &l) {
    if (coil)
      return (l.VType == 1 || l.VType == 11) && l.FCode == (fCode == 2 ? 2 : 1) &&
             qint64(l.ModbusWordNo) * 16 + l.BitNo == regNo;
    const int words = LayoutWordCount(l);
    return words > 0 && l.VType != 10 && RegisterImage(plc, l.FCode) == image &&
           l.ModbusWordNo < regNo + count && l.ModbusWordNo + words > regNo;
  };
  int taken = 0;
  TKeepCurrent keep(sim);
  for (sim.First(); !sim.Eof(); sim.Next()) {
    if (IntOf(sim, "PlcID") != plcId)
      continue;
    const TRawLayout layout = SimulatorLayout(sim);
    if (!reads(layout))
      continue;
    sim.Edit();
    sim.FieldByName("AValue").SetAsFloat(DecodeRawValue(plc, layout, order));
    sim.Post();
    ++taken;
  }
  if (taken > 0)
    return taken;
  // A variable the simulator table does not hold yet gets its row.
  if (!AppendSimulatorRow(plcId, fCode, coil ? regNo / 16 : regNo, coil ? regNo % 16 : -1))
    return 0;
  sim.Edit();
  sim.FieldByName("AValue").SetAsFloat(DecodeRawValue(plc, SimulatorLayout(sim), order));
  sim.Post();
  return 1;
}

bool TPortForm::SimulatorWrite(int plcId, int fCode, int regNo, const QList<quint16> &values, bool coil) {
  if (plcId < 0)
    return true;
  try {
    TPlcForm *plc = lists.GetPLCForm(plcId);
    if (plc && SimulatorTakeWrite(*plc, plcId, fCode, regNo, values, coil) > 0)
      return true;
    if (values.size() > 1)
      return true; // words of a longer write that no variable reads are only kept in the image
    QSqlQuery ip = context.Dm.Connection.Exec(QStringLiteral("SELECT IP FROM Plc WHERE ID = ?"), {plcId});
    context.Host.WErrorInfo(QStringLiteral("Program hiba? Hibás regiszterbe írás. PLC:") %
                            (ip.next() ? ip.value(0).toString() : QString()) % QStringLiteral(" MW:") %
                            QString::number(regNo));
    return false;
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Szimulátor írás hiba. ") + CurrentExceptionText());
    return false;
  }
}

} // namespace tarvindo
