// Builds the demo project into an empty folder with the program's own start-up and tables: the
// data module creates the project and data store files, then the PLCs, variables, event groups,
// event conditions and map pages of the demo plant go in as rows through the datasets; no computer
// is marked to save the data. Usage:
// tarvindo_demo <project folder>.
#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarvindo;

namespace {

using TRow = std::initializer_list<std::pair<const char *, QVariant>>;

int Append(TDataSet &table, TRow row) {
  table.Append();
  for (const auto &[field, value] : row)
    table.FieldByName(field).SetValue(value);
  table.Post();
  return table.FieldByName("ID").AsInteger();
}

// A variable; 'saveFlag' 0 records every change, 1 every minute, -1 nothing.
void Var(TDataSet &vars, int plcId, const char *name, const char *longName, int typeI, int fCode, int wordNo,
         int bitNo = 0, double scale = 1, int saveFlag = 0, const QString &expression = {}, int vSize = 0) {
  Append(vars, {{"PlcID", plcId},
                {"Block", QString()},
                {"ValueName", QString::fromUtf8(name)},
                {"LongName", QString::fromUtf8(longName)},
                {"TypeI", typeI},
                {"FCode", fCode},
                {"WordNo", wordNo},
                {"WrAddr", wordNo},
                {"BitNo", bitNo},
                {"Scale", scale},
                {"SaveFlag", saveFlag},
                {"Expression", expression.isEmpty() ? QVariant() : QVariant(expression)},
                {"WriteToPlc", !expression.isEmpty()},
                {"VSize", vSize},
                {"Decimals", typeI == 8 || typeI == 9 || scale != 1 ? 1 : 0}});
}

// A value the simulator keeps: a calculated variable over the system variables writes it into the
// simulated PLC, and a plain one reads it back from there.
void Simulated(TDataSet &vars, int plcId, const char *name, const char *longName, int typeI, int fCode,
               int wordNo, const QString &expression, int bitNo = 0) {
  const QByteArray calculated = QByteArray(name) + "_Szamitott";
  Var(vars, plcId, calculated.constData(), longName, typeI, fCode, wordNo, bitNo, 1, -1, expression);
  Var(vars, plcId, name, longName, typeI, fCode, wordNo, bitNo, 1, 0);
}

void BuildPlant(TDm &dm) {
  TDataSet &plcs = dm.DataSet(QStringLiteral("PlcT"));
  TDataSet &vars = dm.DataSet(QStringLiteral("ValuesSetsT"));
  // The start-up's example PLC and variable of a new project give way to the plant's.
  while (!vars.IsEmpty())
    vars.Delete();
  while (!plcs.IsEmpty())
    plcs.Delete();
  // The plant simulator's port is written in by the run script when it starts the plant.
  const int tank = Append(plcs, {{"Name", QStringLiteral("Tartály")},
                                 {"CommTypeI", 3},
                                 {"IP", QStringLiteral("127.0.0.1")},
                                 {"Port", QStringLiteral("502")},
                                 {"Address", 1},
                                 {"MaxRegNo", 125},
                                 {"TimeOut", 500},
                                 {"ALarmOut", 20},
                                 {"DWordOrderLH", true},
                                 {"SingleOrderLH", 1},
                                 {"ClockRegister", 100},
                                 {"ClockAllMinutes", true},
                                 {"ClockWithHolidays", true},
                                 {"BellRegister", 110}});
  const int simA = Append(plcs, {{"Name", QStringLiteral("Szimulátor A")},
                                 {"CommTypeI", 0},
                                 {"DWordOrderLH", true},
                                 {"SingleOrderLH", 1},
                                 {"ALarmOut", 20}});
  const int simB = Append(plcs, {{"Name", QStringLiteral("Szimulátor B")},
                                 {"CommTypeI", 0},
                                 {"DWordOrderLH", false},
                                 {"SingleOrderLH", 0},
                                 {"MDHalf", true},
                                 {"ALarmOut", 20}});

  // The tank: every type and each address space of a Modbus PLC.
  Var(vars, tank, "Szivattyu", "Szivattyú jár", 1, 1, 0, 0);
  Var(vars, tank, "SzintMagas", "Magas szint", 1, 2, 0, 0);
  Var(vars, tank, "SzintAlacsony", "Alacsony szint", 1, 2, 0, 1);
  Var(vars, tank, "Szint", "Szint (%)", 2, 4, 0, 0, 0.1);
  Var(vars, tank, "Homerseklet10", "Hőmérséklet (tized fok)", 3, 4, 1, 0, 0.1, 1);
  Var(vars, tank, "Szelep", "Szelep nyitás (%)", 2, 3, 0, 0, 1, 1);
  Var(vars, tank, "Homerseklet", "Hőmérséklet (°C)", 8, 3, 2, 0, 1, 1);
  Var(vars, tank, "Inditasok", "Szivattyú indítások", 4, 3, 4);
  Var(vars, tank, "Aramlas", "Nettó áramlás (l/h)", 5, 3, 6, 0, 0.01);
  Var(vars, tank, "Szivattyuzott", "Szivattyúzott (l)", 6, 3, 8);
  Var(vars, tank, "Leengedett", "Leengedett (l)", 7, 3, 12);
  Var(vars, tank, "SzintPontos", "Szint (%, pontos)", 9, 3, 16, 0, 1, 1);
  Var(vars, tank, "Toltodik", "Töltődik", 11, 3, 20, 17);
  Var(vars, tank, "SzivattyuAllapot", "Szivattyú állapotbit", 1, 3, 20, 0);
  Var(vars, tank, "Nev", "Tartály neve", 10, 3, 30, 0, 1, -1, {}, 8);
  // The pump loop: on under 30 %, off over 80 %, written to the pump's coil.
  Var(vars, tank, "SzivattyuVezerles", "Szivattyú vezérlés", 1, 1, 0, 0, 1, -1,
      QStringLiteral("(Szint < 30) | ((Szivattyu = 1) & (Szint < 80))"));

  // Simulated PLC A, low word first.
  Simulated(vars, simA, "Masodperc", "Másodperc", 2, 3, 0, QStringLiteral("sv_Second"));
  Simulated(vars, simA, "Elojeles", "Előjeles perc", 3, 3, 1, QStringLiteral("30 - sv_Minute"));
  Simulated(vars, simA, "NapSzamlalo", "Mai másodpercek", 4, 3, 2,
            QStringLiteral("sv_Hour * 3600 + sv_Minute * 60 + sv_Second"));
  Simulated(vars, simA, "Hullam", "Hullám", 8, 3, 4, QStringLiteral("SIN(sv_Second / 10)"));
  Simulated(vars, simA, "HullamPontos", "Hullám (pontos)", 9, 3, 6,
            QStringLiteral("SIN(sv_Second / 10) * 100"));
  Simulated(vars, simA, "Nagy", "Nagy szám", 6, 3, 10, QStringLiteral("sv_Second * 1000000000"));
  Simulated(vars, simA, "NagyElojeles", "Nagy előjeles", 7, 3, 14,
            QStringLiteral("0 - sv_Second * 1000000000"));
  Simulated(vars, simA, "Villogo", "Villogó", 1, 1, 0, QStringLiteral("sv_Second % 2"));
  // Simulated PLC B, high word first, %MD and %MF at their doubled address.
  Simulated(vars, simB, "PercSzamlalo", "Órán belüli másodpercek", 4, 3, 0,
            QStringLiteral("sv_Minute * 60 + sv_Second"));
  Simulated(vars, simB, "Ezredek", "Ezredek", 5, 7, 3, QStringLiteral("0 - sv_Second * 1000"));
  Simulated(vars, simB, "Fel", "Fél másodpercek", 8, 11, 5, QStringLiteral("sv_Second / 2"));
  Simulated(vars, simB, "Bemenet", "Szimulált bemenő regiszter", 2, 4, 0, QStringLiteral("sv_Second"));
  Simulated(vars, simB, "BemenoBit", "Szimulált bemenet", 11, 2, 0, QStringLiteral("sv_Second % 2"), 3);
}

// The plant's event conditions: the level over 80 % as an alarm and under 30 % as an event, which
// the pump loop passes every few minutes, and a high water temperature as an alarm. Each ends with
// a switch-off expression a little below (above) its start, so that a level hovering at the limit
// does not start it again and again. The two alarms may alarm again one minute after the last
// (the default guard of an hour would turn every later crossing of a tank cycle into a plain
// event). The tank's communication alarm is its PLC's own (the alarm time-out "ALarmOut" of 20 s).
void BuildEvents(TDm &dm) {
  TDataSet &groups = dm.DataSet(QStringLiteral("EventGroupT"));
  TDataSet &conditions = dm.DataSet(QStringLiteral("EventExpT"));
  const int level = Append(groups, {{"EventGroup", QStringLiteral("Tartály szint")}});
  const int temperature = Append(groups, {{"EventGroup", QStringLiteral("Tartály hőmérséklet")}});
  Append(conditions, {{"EventGroupID", level},
                      {"ExpOn", QStringLiteral("Szint > 80")},
                      {"StrOn", QStringLiteral("Magas szint a tartályban")},
                      {"AlarmOn", true},
                      {"AlarmOnScan", 1},
                      {"ExpOff", QStringLiteral("Szint < 75")},
                      {"StrOff", QStringLiteral("A tartály szintje rendben")},
                      {"AlarmOff", true},
                      {"EventOff", true},
                      {"AlarmOffScan", 1},
                      {"ReCanAlarmMin", 1}});
  Append(conditions, {{"EventGroupID", level},
                      {"ExpOn", QStringLiteral("Szint < 30")},
                      {"StrOn", QStringLiteral("Alacsony szint a tartályban")},
                      {"AlarmOn", false},
                      {"AlarmOnScan", 1},
                      {"ExpOff", QStringLiteral("Szint > 35")},
                      {"StrOff", QStringLiteral("A tartály újra töltődik")},
                      {"AlarmOff", false},
                      {"EventOff", true},
                      {"AlarmOffScan", 1}});
  Append(conditions, {{"EventGroupID", temperature},
                      {"ExpOn", QStringLiteral("Homerseklet > 21")},
                      {"StrOn", QStringLiteral("Magas a víz hőmérséklete")},
                      {"AlarmOn", true},
                      {"AlarmOnScan", 3},
                      {"ExpOff", QStringLiteral("Homerseklet < 20.5")},
                      {"StrOff", QStringLiteral("A víz hőmérséklete rendben")},
                      {"AlarmOff", true},
                      {"EventOff", true},
                      {"AlarmOffScan", 3},
                      {"ReCanAlarmMin", 1}});
}

// The plant's map pages. Colours are stored as 0xBBGGRR.
constexpr int kPageColor = 0xF0F0F0;
constexpr int kWater = 0xE0A040;
constexpr int kSteel = 0xA0A0A0;
constexpr int kGreen = 0x00C000;

// A text, value display or other object of 'map' at (x, y), w × h, with the given columns.
void Control(TDataSet &controls, int map, int x, int y, int w, int h, TRow row) {
  static int zOrder = 0;
  controls.Append();
  controls.FieldByName("MapID").SetAsInteger(map);
  controls.FieldByName("Xpoz").SetAsInteger(x);
  controls.FieldByName("YPoz").SetAsInteger(y);
  controls.FieldByName("Width").SetAsInteger(w);
  controls.FieldByName("Height").SetAsInteger(h);
  controls.FieldByName("Zorder").SetAsInteger(++zOrder);
  controls.FieldByName("FontName").SetAsString(QStringLiteral("DejaVu Sans"));
  for (const auto &[field, value] : row)
    controls.FieldByName(field).SetValue(value);
  controls.Post();
}

// A value display with its header: 'expression' shown by 'format' (-1 whole, -2 one decimal) with
// 'suffix'; read-only unless 'entry' (a double click then opens the keypad).
void Value(TDataSet &controls, int map, int x, int y, const QString &header, const QString &expression,
           int format, const QString &suffix, bool entry = false) {
  Control(controls, map, x, y, 150, 46,
          {{"ControlType", QStringLiteral("4")},
           {"Fejlec", header},
           {"CaptionValue", expression},
           {"ValueFormat", format},
           {"UtoTag", suffix},
           {"FontSize", 12},
           {"Font2Size", 8},
           {"Bold", true},
           {"Color1", entry ? 0x804000 : 0x603010},
           {"Color3", entry ? 0xC08020 : 0x603010},
           {"ReadOnly", !entry},
           {"Minimum", entry ? QVariant(QStringLiteral("0")) : QVariant()},
           {"Maximum", entry ? QVariant(QStringLiteral("100")) : QVariant()}});
}

// The plant page: the tank's level as a bar graph, the pump as a lamp, the pipes flowing while the
// pump runs and the valve is open, the valve as a shape filled by its opening, the values, a step
// button and a keypad entry on the valve, the simulators' values and a clock; a button opens the
// second page. The station starts on it.
void BuildMaps(TDm &dm) {
  TDataSet &maps = dm.DataSet(QStringLiteral("MapsT"));
  TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
  // The start-up's example page gives way to the plant's.
  while (!controls.IsEmpty())
    controls.Delete();
  while (!maps.IsEmpty())
    maps.Delete();
  const int plant = Append(maps, {{"MapName", QStringLiteral("Tartály")},
                                  {"Color", kPageColor},
                                  {"MapIndex", 1},
                                  {"Width", 1000},
                                  {"Height", 640},
                                  {"X", 20},
                                  {"Y", 20}});
  const int simulators = Append(maps, {{"MapName", QStringLiteral("Szimulátorok")},
                                       {"Color", 0xF8F0E8},
                                       {"MapIndex", 2},
                                       {"Width", 700},
                                       {"Height", 420},
                                       {"X", 60},
                                       {"Y", 60}});
  const QString clock = QStringLiteral("YYYY.MM.DD. HH:NN:SS");
  // The left panel shows the map tree over the alarms and the events.
  TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
  settings.First();
  settings.Edit();
  settings.FieldByName("AlarmsBelowTree").SetAsBoolean(true);
  settings.FieldByName("EventsBelowTree").SetAsBoolean(true);
  // The left panel wide enough for the time and an alarm's text (the tree's place set with it, or
  // the start-up would give the tree its defaults).
  settings.FieldByName("TreeLeft").SetAsInteger(10);
  settings.FieldByName("TreeTop").SetAsInteger(10);
  settings.FieldByName("TreeWidth").SetAsInteger(380);
  settings.FieldByName("TreeHeight").SetAsInteger(30);
  // A new alarm sounds the siren until it is acknowledged: the acknowledgement condition is
  // evaluated only while an alarm sound waits.
  settings.FieldByName("AlarmNino").SetAsBoolean(true);
  settings.Post();

  Control(controls, plant, 20, 12, 420, 36,
          {{"ControlType", QStringLiteral("1")},
           {"ControlType2", 0},
           {"Caption", QStringLiteral("Tartály: szint, szivattyú és szelep")},
           {"FontSize", 16},
           {"Bold", true},
           {"Color2", 0x202020},
           {"Transparent", true},
           {"NoFrame", true}});
  Control(controls, plant, 760, 12, 220, 30,
          {{"ControlType", QStringLiteral("1")}, {"ControlType2", 8}, {"Caption", clock}, {"FontSize", 11}});
  // Inflow: the pump's pipe rises into the tank while the pump runs.
  Control(controls, plant, 60, 440, 200, 16,
          {{"ControlType", QStringLiteral("2")},
           {"DisplayContent", 101},
           {"CaptionValue", QStringLiteral("Szivattyu")},
           {"Sebesseg", QStringLiteral("5")},
           {"Color1", kSteel}});
  Control(controls, plant, 260, 380, 60, 76,
          {{"ControlType", QStringLiteral("2")},
           {"DisplayContent", 105},
           {"ControlType2", 1},
           {"Sebesseg", QStringLiteral("16")},
           {"CaptionValue", QStringLiteral("Szivattyu")},
           {"Maximum", QStringLiteral("5")},
           {"Color1", kSteel}});
  Control(controls, plant, 30, 420, 56, 56,
          {{"ControlType", QStringLiteral("2")},
           {"DisplayContent", 103},
           {"ControlType2", 1},
           {"Fejlec", QStringLiteral("P")},
           {"CaptionValue", QStringLiteral("Szivattyu")},
           {"Color1", 0x404040},
           {"Color2", kGreen}});
  Control(controls, plant, 20, 480, 110, 20,
          {{"ControlType", QStringLiteral("1")},
           {"ControlType2", 0},
           {"Caption", QStringLiteral("Szivattyú")},
           {"FontSize", 9},
           {"Color2", 0x202020},
           {"Transparent", true},
           {"NoFrame", true}});
  // The tank.
  Control(controls, plant, 330, 90, 90, 360,
          {{"ControlType", QStringLiteral("5")},
           {"CaptionValue", QStringLiteral("Szint")},
           {"CaptionValueMin", QStringLiteral("0")},
           {"CaptionValueMax", QStringLiteral("100")},
           {"ReadOnly", true},
           {"ScaleTicks", true},
           {"MajorTicks", 5},
           {"MinorTicks", 4},
           {"XIncrement", 24},
           {"Decimals", 0},
           {"FontSize", 9},
           {"Color1", 0xFFFFFF},
           {"Color3", kWater}});
  Value(controls, plant, 320, 40, QStringLiteral("Szint"), QStringLiteral("Szint"), -2, QStringLiteral(" %"));
  // Outflow through the valve.
  Control(controls, plant, 460, 420, 120, 16,
          {{"ControlType", QStringLiteral("2")},
           {"DisplayContent", 101},
           {"CaptionValue", QStringLiteral("Szelep > 0")},
           {"Sebesseg", QStringLiteral("5")},
           {"Color1", kSteel}});
  Control(controls, plant, 580, 404, 48, 48,
          {{"ControlType", QStringLiteral("2")},
           {"DisplayContent", 0},
           {"ControlType2", 1},
           {"CaptionValue", QStringLiteral("Szelep")},
           {"Color1", kWater},
           {"Color3", 0xFFFFFF},
           {"Fejlec", QStringLiteral("Szelep")}});
  Control(controls, plant, 628, 420, 120, 16,
          {{"ControlType", QStringLiteral("2")},
           {"DisplayContent", 101},
           {"CaptionValue", QStringLiteral("Szelep > 0")},
           {"Sebesseg", QStringLiteral("5")},
           {"Color1", kSteel}});
  // The valve's opening: a step button that opens it by one more per cent (after 100 % it closes)
  // and a keypad entry.
  QStringList steps;
  for (int percent = 0; percent <= 100; ++percent)
    steps << QStringLiteral("Szelep: %1 %").arg(percent);
  Value(controls, plant, 560, 250, QStringLiteral("Szelep nyitás (dupla katt.)"), QStringLiteral("Szelep"),
        -1, QStringLiteral(" %"), true);
  // Tall enough for its header and caption.
  Control(controls, plant, 560, 310, 150, 50,
          {{"ControlType", QStringLiteral("3")},
           {"ClickOperation", 0},
           {"CaptionValue", QStringLiteral("Szelep")},
           {"Caption", steps.join(QLatin1Char('\n'))},
           {"BtnFejlec", QStringLiteral("Léptetés")},
           {"FontSize", 10}});
  // The plant's values.
  Value(controls, plant, 760, 90, QStringLiteral("Hőmérséklet"), QStringLiteral("Homerseklet"), -2,
        QStringLiteral(" °C"));
  Value(controls, plant, 760, 150, QStringLiteral("Nettó áramlás"), QStringLiteral("Aramlas"), -2,
        QStringLiteral(" l/h"));
  Value(controls, plant, 760, 210, QStringLiteral("Szivattyú indítások"), QStringLiteral("Inditasok"), -1,
        {});
  Value(controls, plant, 760, 270, QStringLiteral("Szivattyúzott"), QStringLiteral("Szivattyuzott"), -1,
        QStringLiteral(" l"));
  // The simulators' values.
  Value(controls, plant, 20, 540, QStringLiteral("Szimulátor A: másodperc"), QStringLiteral("Masodperc"), -1,
        {});
  Value(controls, plant, 190, 540, QStringLiteral("Szimulátor A: hullám"), QStringLiteral("Hullam"), -3, {});
  Value(controls, plant, 360, 540, QStringLiteral("Szimulátor B: órán belül"), QStringLiteral("PercSzamlalo"),
        -1, QStringLiteral(" s"));
  Control(controls, plant, 560, 540, 180, 46,
          {{"ControlType", QStringLiteral("3")},
           {"ClickOperation", 3},
           {"PopupMap", simulators},
           {"Fejlec", QStringLiteral("Szimulátorok")},
           {"FontSize", 11}});

  Control(controls, simulators, 20, 12, 420, 32,
          {{"ControlType", QStringLiteral("1")},
           {"ControlType2", 0},
           {"Caption", QStringLiteral("A szimulált PLC-k")},
           {"FontSize", 14},
           {"Bold", true},
           {"Color2", 0x202020},
           {"Transparent", true},
           {"NoFrame", true}});
  Control(controls, simulators, 460, 12, 220, 30,
          {{"ControlType", QStringLiteral("1")}, {"ControlType2", 8}, {"Caption", clock}, {"FontSize", 11}});
  Value(controls, simulators, 20, 70, QStringLiteral("Másodperc"), QStringLiteral("Masodperc"), -1, {});
  Value(controls, simulators, 190, 70, QStringLiteral("Előjeles perc"), QStringLiteral("Elojeles"), -1, {});
  Value(controls, simulators, 360, 70, QStringLiteral("Mai másodpercek"), QStringLiteral("NapSzamlalo"), -1,
        {});
  Value(controls, simulators, 20, 130, QStringLiteral("Hullám"), QStringLiteral("Hullam"), -3, {});
  Value(controls, simulators, 190, 130, QStringLiteral("Fél másodpercek"), QStringLiteral("Fel"), -2, {});
  Value(controls, simulators, 360, 130, QStringLiteral("Órán belüli mp."), QStringLiteral("PercSzamlalo"), -1,
        {});
  Control(controls, simulators, 20, 200, 500, 40,
          {{"ControlType", QStringLiteral("5")},
           {"DisplayContent", 1},
           {"CaptionValue", QStringLiteral("HullamPontos")},
           {"CaptionValueMin", QStringLiteral("-100")},
           {"CaptionValueMax", QStringLiteral("100")},
           {"ReadOnly", true},
           {"MajorTicks", 4},
           {"MinorTicks", 4},
           {"FontSize", 8},
           {"Color1", 0xFFFFFF},
           {"Color3", kWater}});
  Control(controls, simulators, 20, 270, 30, 30,
          {{"ControlType", QStringLiteral("2")},
           {"DisplayContent", 103},
           {"ControlType2", 1},
           {"CaptionValue", QStringLiteral("Villogo")},
           {"Color1", 0x404040},
           {"Color2", kGreen}});
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "használat: tarvindo_demo <projekt mappa>\n");
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Tarvindo.db")))) {
    std::fprintf(stderr, "tarvindo_demo: a(z) %s mappában már van projekt\n", qPrintable(folder));
    return 1;
  }
  QDir().mkpath(folder);
  // The builder's own program folder holds only its ini and log; the project goes to 'folder'.
  QTemporaryDir programDir;
  SetProgramDir(programDir.path());
  QDir(programDir.path()).mkpath(QStringLiteral("LOG"));
  {
    TIniFile ini(ProgramIniPath());
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Path"), folder);
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name"), QStringLiteral("Tarvindo.db"));
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("MsSql adat szerver"), QStringLiteral("0"));
  }
  // The start-up's reports are shown; only a start-up that did not finish, or a row that would not
  // go in, fails the build.
  const auto show = [](const QString &t) { std::printf("tarvindo_demo: %s\n", qPrintable(t)); };
  QStringList errors;
  ErrorChannel().SetErrorLineHook(show);
  int result = 0;
  {
    TDm dm;
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    hooks.WErrorInfo = show;
    hooks.ShowMessage = show;
    try {
      if (!DataModuleCreate(dm, hooks))
        errors.append(QStringLiteral("az adatmodul nem indult el"));
      else {
        BuildPlant(dm);
        BuildEvents(dm);
        BuildMaps(dm);
        CreateHistoryTables(dm, hooks);
        // The start-up marked the builder's computer to save the data; the builder is no station.
        // Without the mark the first station to start the project becomes its saving computer.
        dm.Connection.Exec(QStringLiteral("DELETE FROM SetByPC"));
      }
    } catch (const std::exception &e) {
      errors.append(QString::fromUtf8(e.what()));
    }
  }
  ErrorChannel().SetErrorLineHook({});
  for (const QString &e : errors)
    std::fprintf(stderr, "tarvindo_demo: %s\n", qPrintable(e));
  if (!errors.isEmpty())
    result = 1;
  else
    std::printf("tarvindo_demo: a demó projekt helye: %s\n", qPrintable(folder));
  return result;
}
