// The scan of one Modbus TCP port against a libmodbus server on 127.0.0.1: 100 read blocks of 125
// registers per cycle, cycles back to back, against a bare libmodbus client reading the same
// blocks from the same server in a loop. The port's bookkeeping (rows, texts, images, statistics,
// the step to the next row) should cost little beside the round trip.
#include "CommContext.h"
#include "Dm.h"
#include "Messages.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortFrm.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "Wait.h"

#include <modbus.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace tarvindo;

namespace {

constexpr int Blocks = 100;
constexpr int BlockWords = 125;
constexpr int Registers = Blocks * BlockWords;
constexpr int WarmUpCycles = 20;
// Short rounds, many of them: a busy moment of the shared machine then falls on a pair of rounds
// taken close together, and the median of their ratios leaves it out.
constexpr int CyclesPerRound = 10;
constexpr int Rounds = 29;

// A station on line without a window; every cycle's end starts the next until enough have run.
class TBenchHost : public QObject, public IPortHost {
 public:
  TPortForm *Port = nullptr;
  int CyclesLeft = 0;
  bool Done = false;
  QStringList Errors;

  bool OnLine() const override { return true; }
  bool SimulatorMode() const override { return false; }
  quint16 JelzoW() const override { return 0; }
  bool TodayIsHoliday() const override { return false; }
  bool DesignerMode() const override { return false; }
  int StatusPanelCount() const override { return 0; }
  void SetStatusText(int, const QString &) override {}
  void RepaintStatusBar() override {}
  QObject *ScanDoneTarget() override { return this; }
  void WErrorInfo(const QString &text) override { Errors << text; }

 protected:
  void customEvent(QEvent *e) override {
    const TMessageEvent *m = AsMessage(e);
    if (!m || m->Msg != WM_ScanDone)
      return;
    if (--CyclesLeft > 0)
      Port->StartScan();
    else
      Done = true;
  }
};

// The server as a plain child process: its stdin a pipe whose closing ends it, its stdout a file
// that gives its port, its stderr ours. A QProcess would have the event loop under test watch the
// child's pipes and its exit with every request of the port, which the bare loop does not.
class TPeer {
 public:
  ~TPeer() { Stop(); }

  bool Start(const QString &outFile) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      return false;
    const QByteArray out = QFile::encodeName(outFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const QByteArray registers = QByteArray::number(Registers);
    char program[] = TARVINDO_LIBMODBUS_PEER;
    char address[] = "127.0.0.1";
    char anyPort[] = "0";
    char *argv[] = {program, address, anyPort, const_cast<char *>(registers.constData()), nullptr};
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
      close(fds[1]);
      pid = -1;
      return false;
    }
    stdinFd = fds[1];
    return true;
  }

  bool Running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

  void Stop() {
    if (stdinFd >= 0)
      close(stdinFd);
    stdinFd = -1;
    if (pid <= 0)
      return;
    for (int i = 0; i < 300 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
      usleep(10000);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }

 private:
  pid_t pid = -1;
  int stdinFd = -1;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  SetProgramDir(dir.path());

  const QString peerOut = dir.filePath(QStringLiteral("peer.out"));
  TPeer peer;
  if (!peer.Start(peerOut)) {
    std::fprintf(stderr, "the libmodbus server could not be started\n");
    return 1;
  }
  QByteArray line;
  WaitUntil(
      [&] {
        QFile out(peerOut);
        if (out.open(QIODevice::ReadOnly))
          line = out.readAll();
        return line.contains('\n') || !peer.Running();
      },
      20000);
  const int port = line.trimmed().toInt();
  if (port <= 0) {
    std::fprintf(stderr, "the libmodbus server did not start\n");
    return 1;
  }

  // The project: one Modbus TCP PLC whose variables make 100 blocks of 125 registers.
  TDm dm;
  dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                                    dir.filePath(QStringLiteral("Tarvindo.db")));
  dm.Connection.Open();
  OpenTable(dm.Table(QStringLiteral("PlcT")));
  OpenTable(dm.Table(QStringLiteral("ValuesSetsT")));
  dm.Connection.Exec(QStringLiteral("INSERT INTO Plc (Name, CommTypeI, IP, Port, Address, MaxRegNo, TimeOut, "
                                    "ALarmOut, DWordOrderLH, SingleOrderLH) "
                                    "VALUES ('BENCH', 3, '127.0.0.1', ?, 1, 125, 1000, 20, 1, 1)"),
                     {QString::number(port)});
  for (int b = 0; b < Blocks; ++b)
    for (int offset : {0, BlockWords - 1})
      dm.Connection.Exec(
          QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, FCode, WordNo, BitNo, "
                         "TypeI, VSize, Scale, SaveFlag) VALUES (1, 'B', ?, 3, ?, 0, 2, 0, 1, -1)"),
          {QStringLiteral("V%1").arg(b * BlockWords + offset), b * BlockWords + offset});

  TBenchHost host;
  TCommContext context{dm, host, [](int, TRawLayout &) { return false; }};
  TPlcLists lists(context);
  lists.CreatePLCList();
  TPortForm &scanPort = *lists.PortList().front();
  host.Port = &scanPort;
  if (scanPort.PlcT.RecordCount() != Blocks) {
    std::fprintf(stderr, "expected %d read blocks, got %d\n", Blocks, scanPort.PlcT.RecordCount());
    return 1;
  }
  scanPort.StartScan();
  if (!WaitUntil([&] { return scanPort.State() == plc_Done && scanPort.Connected(); }, 5000)) {
    std::fprintf(stderr, "the port did not connect\n");
    return 1;
  }

  const auto runScans = [&](int cycles) {
    host.CyclesLeft = cycles;
    host.Done = false;
    QElapsedTimer t;
    t.start();
    scanPort.StartScan();
    while (!host.Done)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(t.nsecsElapsed()) / (double(cycles) * Blocks);
  };

  modbus_t *bare = modbus_new_tcp("127.0.0.1", port);
  if (!bare || modbus_connect(bare) != 0) {
    std::fprintf(stderr, "the bare client did not connect\n");
    return 1;
  }
  std::vector<uint16_t> words(BlockWords);
  const auto runBare = [&](int cycles) {
    QElapsedTimer t;
    t.start();
    for (int c = 0; c < cycles; ++c)
      for (int b = 0; b < Blocks; ++b)
        if (modbus_read_registers(bare, b * BlockWords, BlockWords, words.data()) != BlockWords) {
          std::fprintf(stderr, "bare read failed: %s\n", modbus_strerror(errno));
          std::exit(1);
        }
    return double(t.nsecsElapsed()) / (double(cycles) * Blocks);
  };

  runScans(WarmUpCycles);
  runBare(WarmUpCycles);
  // Rounds taken in turn, so that a busy moment of the machine falls on both.
  std::vector<double> ours, theirs, ratios;
  for (int r = 0; r < Rounds; ++r) {
    ours.push_back(runScans(CyclesPerRound));
    theirs.push_back(runBare(CyclesPerRound));
    ratios.push_back(ours.back() / theirs.back());
  }
  modbus_close(bare);
  modbus_free(bare);

  // Every block was read into the image on each cycle.
  TPlcForm &plc = *lists.PlcList().front();
  for (int r = 0; r < Registers; ++r)
    if (plc.PlcRegisters[std::size_t(r)] != quint16(r * 7 + 3)) {
      std::fprintf(stderr, "register %d was not read\n", r);
      return 1;
    }
  if (!host.Errors.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(host.Errors.join(QLatin1Char('\n'))));
    return 1;
  }

  std::printf("scan requests of 125 registers: %.0f /s\n", 1e9 / Median(ours));
  std::printf("bare libmodbus requests of 125 registers: %.0f /s\n", 1e9 / Median(theirs));
  std::printf("ratio scan: %.3f\n", Median(ratios));

  lists.ClearPortPlcList();
  peer.Stop();
  SetProgramDir(QString());
  return 0;
}
