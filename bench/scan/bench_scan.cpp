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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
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
  std::vector<TPortForm *> Ports;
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
  void StartAll() {
    for (TPortForm *port : Ports)
      port->StartScan();
  }

 protected:
  void customEvent(QEvent *e) override {
    const TMessageEvent *m = AsMessage(e);
    if (!m || m->Msg != WM_ScanDone)
      return;
    // The cycle ends with the last port, as the station's does.
    for (TPortForm *port : Ports)
      if (port->State() != plc_Done)
        return;
    if (--CyclesLeft > 0)
      StartAll();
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

  bool Start(const QString &outFile, int registers = Registers, int delayMs = 0,
             const QByteArray &listenAddress = "127.0.0.1") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      return false;
    const QByteArray out = QFile::encodeName(outFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const QByteArray count = QByteArray::number(registers);
    const QByteArray delay = QByteArray::number(delayMs);
    char program[] = TARVINDO_LIBMODBUS_PEER;
    QByteArray address = listenAddress;
    char anyPort[] = "0";
    char *argv[] = {program, address.data(), anyPort, const_cast<char *>(count.constData()),
                    const_cast<char *>(delay.constData()), nullptr};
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

// The port a started server listens on, from the line it prints; 0 when it did not start.
int PeerPort(TPeer &peer, const QString &outFile) {
  // Polled: nothing posts an event that would wake an event-loop wait when the line appears.
  QByteArray line;
  for (int i = 0; i < 2000 && !line.contains('\n') && peer.Running(); ++i) {
    QFile out(outFile);
    if (out.open(QIODevice::ReadOnly))
      line = out.readAll();
    if (!line.contains('\n'))
      usleep(10000);
  }
  return line.trimmed().toInt();
}

constexpr int ManyPlcs = 64;
constexpr int ManyBlocks = 4;
constexpr int SlowReplyMs = 5;
constexpr int ManyCyclesPerRound = 4;
constexpr int ManyRounds = 9;

// A station without windows scanning one Modbus TCP PLC per server port, 4 blocks of 125
// registers each.
struct TManyStation {
  TManyStation(const QString &dir, const std::vector<std::pair<QString, int>> &servers) {
    dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + dir +
                                      QStringLiteral("/Tarvindo.db"));
    dm.Connection.Open();
    OpenTable(dm.Table(QStringLiteral("PlcT")));
    OpenTable(dm.Table(QStringLiteral("ValuesSetsT")));
    for (std::size_t i = 0; i < servers.size(); ++i) {
      dm.Connection.Exec(QStringLiteral("INSERT INTO Plc (ID, Name, CommTypeI, IP, Port, Address, MaxRegNo, TimeOut, "
                                        "ALarmOut, DWordOrderLH, SingleOrderLH) "
                                        "VALUES (?, ?, 3, ?, ?, 1, 125, 1000, 20, 1, 1)"),
                         {int(i + 1), QStringLiteral("PLC%1").arg(i + 1), servers[i].first,
                          QString::number(servers[i].second)});
      for (int b = 0; b < ManyBlocks; ++b)
        for (int offset : {0, BlockWords - 1})
          dm.Connection.Exec(
              QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, FCode, WordNo, BitNo, "
                             "TypeI, VSize, Scale, SaveFlag) VALUES (?, ?, ?, 3, ?, 0, 2, 0, 1, -1)"),
              {int(i + 1), QStringLiteral("P%1").arg(i + 1), QStringLiteral("V%1").arg(b * BlockWords + offset),
               b * BlockWords + offset});
    }
    lists.CreatePLCList();
    for (TPortForm *port : lists.PortList())
      host.Ports.push_back(port);
  }
  ~TManyStation() { lists.ClearPortPlcList(); }

  bool Connect() {
    host.CyclesLeft = 1;
    host.StartAll();
    return WaitUntil(
        [&] {
          return std::all_of(host.Ports.begin(), host.Ports.end(),
                             [](TPortForm *p) { return p->State() == plc_Done && p->Connected(); });
        },
        30000);
  }

  // 'cycles' whole cycles: the wall time of one in milliseconds, and the CPU time of one request
  // in microseconds.
  std::pair<double, double> Run(int cycles) {
    host.CyclesLeft = cycles;
    host.Done = false;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer t;
    t.start();
    host.StartAll();
    while (!host.Done)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wall = double(t.nsecsElapsed()) / 1e6 / cycles;
    getrusage(RUSAGE_SELF, &after);
    const auto us = [](const timeval &v) { return double(v.tv_sec) * 1e6 + double(v.tv_usec); };
    const double cpu = us(after.ru_utime) - us(before.ru_utime) + us(after.ru_stime) - us(before.ru_stime);
    return {wall, cpu / (double(cycles) * double(host.Ports.size()) * ManyBlocks)};
  }

  // Every PLC's image holds what its server holds.
  bool ImagesRead() {
    for (TPlcForm *plc : lists.PlcList())
      for (int r = 0; r < ManyBlocks * BlockWords; ++r)
        if (plc->PlcRegisters[std::size_t(r)] != quint16(r * 7 + 3))
          return false;
    return true;
  }

  TDm dm;
  TBenchHost host;
  TCommContext context{dm, host, [](int, TRawLayout &) { return false; }};
  TPlcLists lists{context};
};

// The 64 slow PLCs against the first of them alone, rounds taken in turn.
bool RunMany(const QString &root) {
  std::vector<std::unique_ptr<TPeer>> peers;
  // Each PLC at an address of its own, as in a plant: the station warns of two PLCs at one address.
  std::vector<std::pair<QString, int>> servers;
  for (int i = 0; i < ManyPlcs; ++i) {
    const QString out = root + QStringLiteral("/slow%1.out").arg(i);
    const QString address = QStringLiteral("127.0.1.%1").arg(i + 1);
    peers.push_back(std::make_unique<TPeer>());
    const int port =
        peers.back()->Start(out, ManyBlocks * BlockWords, SlowReplyMs, address.toLatin1()) ? PeerPort(*peers.back(), out) : 0;
    if (port <= 0) {
      std::fprintf(stderr, "slow server %d did not start\n", i);
      return false;
    }
    servers.emplace_back(address, port);
  }
  const QString oneDir = root + QStringLiteral("/one"), manyDir = root + QStringLiteral("/many");
  QDir().mkpath(oneDir);
  QDir().mkpath(manyDir);
  TManyStation one(oneDir, {servers.front()});
  TManyStation many(manyDir, servers);
  if (!one.Connect() || !many.Connect()) {
    std::fprintf(stderr, "the slow PLCs' ports did not connect\n");
    return false;
  }
  one.Run(2);
  many.Run(2);
  std::vector<double> oneWall, manyWall, wallRatio, oneCpu, manyCpu, cpuRatio;
  for (int r = 0; r < ManyRounds; ++r) {
    const auto [ow, oc] = one.Run(ManyCyclesPerRound);
    const auto [mw, mc] = many.Run(ManyCyclesPerRound);
    oneWall.push_back(ow);
    manyWall.push_back(mw);
    wallRatio.push_back(mw / ow);
    oneCpu.push_back(oc);
    manyCpu.push_back(mc);
    cpuRatio.push_back(mc / oc);
  }
  if (!one.host.Errors.isEmpty() || !many.host.Errors.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable((one.host.Errors + many.host.Errors).join(QLatin1Char('\n'))));
    return false;
  }
  if (!one.ImagesRead() || !many.ImagesRead()) {
    std::fprintf(stderr, "a slow PLC's registers were not read\n");
    return false;
  }
  std::printf("cycle time of one slow plc: %.1f ms\n", Median(oneWall));
  std::printf("cycle time of %d slow plcs: %.1f ms\n", ManyPlcs, Median(manyWall));
  std::printf("cpu time per request, one plc: %.1f us\n", Median(oneCpu));
  std::printf("cpu time per request, %d plcs: %.1f us\n", ManyPlcs, Median(manyCpu));
  std::printf("ratio %d plcs cycle: %.2f\n", ManyPlcs, Median(wallRatio));
  std::printf("ratio %d plcs cpu per request: %.2f\n", ManyPlcs, Median(cpuRatio));
  std::fflush(stdout);
  return true;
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
  const int port = PeerPort(peer, peerOut);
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
  host.Ports = {&scanPort};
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
  const bool many = RunMany(dir.path());
  SetProgramDir(QString());
  return many ? 0 : 1;
}
