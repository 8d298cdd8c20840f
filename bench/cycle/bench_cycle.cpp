// Overhead of one scan cycle: from the main timer's tick to the end of the after-scan chain,
// with 10,000 variables and one port whose scan completes at once.
#include "ArtFormula.h"
#include "CalcValue.h"
#include "ErrorLog.h"
#include "Messages.h"
#include "PlcPorts.h"
#include "RuntimeEngine.h"
#include "ScanCycle.h"
#include "Vars.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvindo;

namespace {

constexpr int VariableCount = 10000;
constexpr int WarmUpCycles = 200;
constexpr int MeasuredCycles = 5000;

class InstantPort : public TScanPort {
 public:
  explicit InstantPort(QObject *driver) : driver(driver) {}
  TPortState State() const override { return state; }
  void StartScan() override {
    state = plc_Done;
    postMessage(driver, WM_ScanDone, 0, 0);
  }
  QObject *driver;
  TPortState state = plc_Done;
};

// The chain's steps: decoding is a plain pass over every variable, the rest do nothing. The port
// list holds the one port.
class BenchHost : public IScanHost, public IPlcPorts, public TRuntimeEngineStandIn {
 public:
  explicit BenchHost(TVars &vars) : vars(vars) {}
  const std::vector<TScanPort *> &PortList() override { return ports; }
  void CreatePLCList() override {}
  void ClearPortPlcList() override {}
  const std::vector<TPlcForm *> &PlcList() override { return plcs; }
  TPlcForm *GetPLCForm(int) override { return nullptr; }
  TPortForm *GetPortForm(int) override { return nullptr; }
  void SimulatorBtnClick() override {}
  void SetValuesNowT() override {
    ++pass;
    for (TVar *v : vars.VarsByID())
      v->Value = double(pass + v->ID);
  }
  void StatusInfoSizeing() override {}
  bool HandleAlarms() override { return true; }
  void TerkepFrissites() override {}
  void HandlePhone() override { chainDone = true; }
  void ShowMapRefreshTime(const QString &) override {}
  void QuitForRestart() override { std::fprintf(stderr, "unexpected restart request\n"); }

  TVars &vars;
  std::vector<TScanPort *> ports;
  std::vector<TPlcForm *> plcs;
  bool chainDone = false;
  int pass = 0;
};

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  TVars vars;
  for (int i = 0; i < VariableCount; ++i) {
    TVarFields f;
    f.ID = i + 1;
    f.PlcID = 1;
    f.Block = QStringLiteral("Blokk%1").arg(i % 50);
    f.ValueName = QStringLiteral("V%1").arg(i);
    f.FCode = 3;
    f.WordNo = i;
    f.TypeI = 2;
    vars.NewFromValuesSets(f);
  }
  vars.Sort();

  BenchHost host(vars);
  TRunState state;
  TArtFormula formula;
  TCalcValue calc(vars, formula);
  TRuntimeContext context{{state, ErrorChannel(), nullptr, nullptr}, vars, calc, &host};
  TScanCycle cycle(host, context, host);
  InstantPort port(&cycle);
  host.ports.push_back(&port);
  // A stepped clock: every tick finds a full period passed, and the watchdog is armed each cycle.
  QDateTime now = QDateTime::currentDateTime();
  cycle.SetClock([&now] { return now; });
  state.StartUpTime = now.addSecs(-120);
  cycle.SetScanTimeSec(0.1);

  std::vector<double> times;
  times.reserve(MeasuredCycles);
  QElapsedTimer clock;
  for (int i = 0; i < WarmUpCycles + MeasuredCycles; ++i) {
    now = now.addSecs(1);
    host.chainDone = false;
    clock.start();
    cycle.Timer1Timer();
    while (!host.chainDone)
      QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (i >= WarmUpCycles)
      times.push_back(ms);
  }
  if (host.pass != WarmUpCycles + MeasuredCycles) {
    std::fprintf(stderr, "chain ran %d times, expected %d\n", host.pass, WarmUpCycles + MeasuredCycles);
    return 1;
  }
  double sum = 0;
  for (double t : times)
    sum += t;
  std::sort(times.begin(), times.end());
  std::printf("cycle overhead: %.4f ms\n", sum / double(times.size()));
  std::printf("cycle overhead p99: %.4f ms\n", times[times.size() * 99 / 100]);
  return 0;
}
