// The code-to-text memory tables: the texts that editors and grids show for the small codes
// stored in the project. Codes and texts are part of the stored data; the order of the rows is
// the order the lists show them in.
#include "DmStartUp.h"

#include "Dm.h"

namespace tarvindo {

namespace {

struct TCodeText {
  int code;
  const char *text;
};

template <std::size_t N> void FillCodes(TDm &dm, const char *component, const TCodeText (&rows)[N]) {
  TMemTable &t = dm.MemTable(QString::fromLatin1(component));
  t.Open();
  for (const TCodeText &r : rows) {
    t.Append();
    t.Fields(0).SetAsInteger(r.code);
    t.Fields(1).SetAsString(QString::fromUtf8(r.text));
    t.Post();
  }
}

struct TTextValue {
  const char *text;
  double value;
};

template <std::size_t N> void FillTextValues(TDm &dm, const char *component, const TTextValue (&rows)[N]) {
  TMemTable &t = dm.MemTable(QString::fromLatin1(component));
  t.Open();
  for (const TTextValue &r : rows) {
    t.Append();
    t.Fields(0).SetAsString(QString::fromUtf8(r.text));
    t.Fields(1).SetAsFloat(r.value);
    t.Post();
  }
}

const TCodeText kUrlapListFilters[] = {
    {0, "Nincs rá szűrés"}, {1, "Szűrés egy értékre"}, {2, "Min/Max intervallum szűrés"}};
const TCodeText kDocFormat[] = {{0, "pdf"}, {1, "xls"}, {2, "jpg"}, {3, "rtf"}};
const TCodeText kMonitorFormat[] = {{0, "csv ;"}, {1, "csv Tab"}, {2, "xls"}};
const TCodeText kFrequencyOf[] = {
    {0, "Minden órában"}, {1, "Minden nap"}, {2, "Megadott napokon"}, {3, "Kiválasztott eseménykor"}};
const TCodeText kUrlapIntervall[] = {{1, "1 nap"},   {2, "2 nap"},  {3, "3 nap"},   {4, "4 nap"},
                                     {7, "7 nap"},   {8, "8 nap"},  {14, "14 nap"}, {15, "15 nap"},
                                     {31, "31 nap"}, {62, "62 nap"}};
const TCodeText kCommandType[] = {{1, "Változó érték adás"},
                                  {2, "Ugrás megadott oldalra"},
                                  {3, "URL megnyitása böngészőben"},
                                  {4, "Info ablak megjelenítés"},
                                  {5, "Recept kiválasztás"},
                                  {6, "Új űrlap record"},
                                  {7, "Email küldés"},
                                  {8, "Sms küldés"},
                                  {9, "Telefon hívás"}};
const TCodeText kDisplayContent[] = {{0, "Csak a változó értéke"}, {1, "mértékegységgel"}, {2, "fejléccel"}};
const TCodeText kAudCh[] = {{-1, "Nem támogatott"}, {0, "AUDCH=0"}, {1, "AUDCH=1"}, {2, "AUDCH=2"}};
const TCodeText kTableFormat[] = {{-1, "Decimális szám"},
                                  {-2, "Decimális szám 1 tizedessel"},
                                  {-3, "Decimális szám 2 tizedessel"},
                                  {-4, "Decimális szám 3 tizedessel"},
                                  {-5, "Decimális szám 4 tizedessel"},
                                  {0, "óra*60+ perc 23:59 = 1439"},
                                  {1, "óra*100+perc 23:59 = 2359"},
                                  {2, "BCD óra+perc 23:59 = 0x2359"},
                                  {3, "hó*60+nap    12.31 = 751"},
                                  {4, "hó*100+nap   12.31 = 1231"},
                                  {5, "BCD hó+nap   12.31 = 0x1231"},
                                  {6, "nap*60+hó    31.12 = 1872"},
                                  {7, "nap*100+hó   31.12 = 3112"},
                                  {8, "BCD nap+hó   31.12 = 0x3112"},
                                  {9, "kijelzés hexában 1a"},
                                  {10, "kijelzés hexában 1A"},
                                  {11, "kijelzés hexában 12ab"},
                                  {12, "kijelzés hexában 12AB"},
                                  {13, "kijelzés hexában 12ab34cd"},
                                  {14, "kijelzés hexában 12AB34CD"}};
const TCodeText kFCode[] = {{3, "%MW"}, {1, "%M"}, {2, "%I"}, {4, "%IW"}, {7, "%MD"}, {11, "%MF"}};
const TCodeText kImageType[] = {{0, "Egyszerű kép"}, {1, "A változó értékétől függő kép"}};
const TCodeText kValueType[] = {
    {1, "Bit     1bit"}, {11, "Bit32 DWord bit"},     {2, "Word   16bit"}, {3, "Word  előjeles 16bit"},
    {4, "DWord  32bit"}, {5, "DWord előjeles 32bit"}, {6, "QWord  64bit"}, {7, "QWord előjeles 64bit"},
    {8, "Float  32bit"}, {9, "Double 64bit"}};
const TCodeText kCommType[] = {{0, "Belső változók"},
                               {1, "Modbus RTU COM porton"},
                               {2, "Modbus RTU TCP átalakítón"},
                               {3, "Modbus TCP"},
                               {4, "FINS TCP"},
                               {5, "PCOM Serial"},
                               {6, "PCOM TCP"}};
const TTextValue kIntervall[] = {{"10 perc", 10.0 / 1440},
                                 {"15 perc", 15.0 / 1440},
                                 {"30 perc", 30.0 / 1440},
                                 {"1 óra", 0.0417},
                                 {"2 óra", 0.0824},
                                 {"3 óra", 0.125},
                                 {"6 óra", 0.25},
                                 {"12 óra", 0.5},
                                 {"1 nap", 1},
                                 {"2 nap", 2},
                                 {"3 nap", 3},
                                 {"7 nap", 7},
                                 {"14 nap", 14},
                                 {"30 nap", 30},
                                 {"62 nap", 62},
                                 {"124 nap", 124},
                                 {"366 nap", 366}};
const TTextValue kIntervall2[] = {{"Nincs", 0},           {"-15 perc", -0.010425},
                                  {"-30 perc", -0.02085}, {"-1 óra", -0.0417},
                                  {"-2 óra", -0.0824},    {"-3 óra", -0.125},
                                  {"-6 óra", -0.25},      {"-12 óra", -0.5},
                                  {"-1 nap", -1},         {"-2 nap", -2},
                                  {"-3 nap", -3},         {"-7 nap", -7},
                                  {"-14 nap", -14},       {"-30 nap", -30},
                                  {"15 perc", 0.010425},  {"30 perc", 0.02085},
                                  {"1 óra", 0.0417},      {"2 óra", 0.0824},
                                  {"3 óra", 0.125},       {"6 óra", 0.25},
                                  {"12 óra", 0.5},        {"1 nap", 1},
                                  {"2 nap", 2},           {"3 nap", 3},
                                  {"7 nap", 7},           {"14 nap", 14},
                                  {"30 nap", 30}};
const TCodeText kSaveFlag[] = {{-1, "Nincs mentés"},      {0, "Minden változást"}, {1, "Percenként"},
                               {2, "2 Percenként"},       {3, "5 Percenként"},     {4, "10 Percenként"},
                               {5, "15 Percenként"},      {6, "30 Percenként"},    {7, "Óránként"},
                               {8, "2 óránként"},         {9, "3 óránként"},       {10, "6 óránként"},
                               {11, "12 óránként"},       {12, "Naponta 6-kor"},   {13, "Naponta 8-kor"},
                               {14, "Naponta 12 órakor"}, {15, "Naponta éjfélkor"}};
const TCodeText kControlType[] = {{1, "Címke"},   {2, "Alakzat"}, {3, "Gomb"}, {4, "Érték"},
                                  {5, "Bárgráf"}, {7, "Óra"},     {6, "Kép"},  {8, "Grafikon"}};
const TCodeText kPointerType[] = {{0, "Nyílhegy"},  {1, "Vonal"},     {2, "Vékony nyíl"}, {3, "Nyíl"},
                                  {4, "Erős nyíl"}, {5, "Szélirány"}, {6, "Kard"}};
const TCodeText kPointerLength[] = {{0, "Nincs"},  {1, "Rövid"},    {2, "Középre"},
                                    {3, "Hosszú"}, {4, "Hosszabb"}, {5, "Átérő"}};
const TCodeText kClickOperation[] = {{0, "Nincs"},
                                     {1, "Térkép megjelenítő"},
                                     {2, "Ugrás egy grafikon lapra"},
                                     {3, "Url indítása"},
                                     {4, "Felugró grafikon"}};
const TCodeText kBtnClickOperation[] = {
    {0, "Vezérlő gomb, egyesével lépkedő"}, {5, "Vezérlő gomb, belapuló rádiógomb"},
    {2, "Legördülő menüs beállító"},        {3, "Térkép megjelenítő"},
    {4, "Ugrás egy grafikon lapra"},        {6, "Url indítása"},
    {1, "Info ablak megjelenítő"}};
const TCodeText kAlakzat[] = {{0, "Téglalap"}, {1, "Ellipszis"}, {2, "Lekerekített téglalap"}};
const TCodeText kGradient[] = {{0, "Vízszintes"},           {1, "Függőleges"},
                               {2, "Átlós Előre"},          {3, "Átlós vissza"},
                               {4, "Vízszintes tükrözve"},  {5, "Függőleges tükrözve"},
                               {6, "Átlós Előre tükrözve"}, {7, "Átlós vissza tükrözve"},
                               {8, "Interpolált"}};
const TCodeText kLineStyle[] = {{0, "folytonos"}, {1, "szaggatott"}, {2, "pont vonal"}};
const TCodeText kPointStyle[] = {
    {0, "Kör"},     {1, "Kereszt"},          {2, "Ferde kereszt"},   {3, "Gyémánt"}, {4, "Háromszög lefelé"},
    {5, "Hatszög"}, {6, "Háromszög jobbra"}, {7, "Háromszög balra"}, {8, "Négyzet"}, {9, "Csillag"}};
const TCodeText kFieldType[] = {{1, "Bit"}, {2, "Integer"}, {3, "Float"}, {4, "Dátum+Idő"}, {5, "String"}};
const TCodeText kAvg[] = {{0, "Nem"}, {1, "1 órás"}, {2, "1 napos"}, {3, "1 hetes"}};

} // namespace

void FillFelbontas(TDm &dm, const TStartUpHooks &hooks) {
  TSqlTable &t = dm.Table(QStringLiteral("FelbontasT"));
  // Closed: the project did not open, and that has been reported.
  if (!t.Active() || !t.IsEmpty())
    return;
  const TFrameMetrics m = hooks.FrameMetrics ? hooks.FrameMetrics() : TFrameMetrics();
  const int f = 2 * m.SizingFrame;
  const int c = m.CaptionHeight + 91;
  static const struct {
    int w, h;
    const char *name;
  } rows[] = {{640, 480, "640x480"},   {800, 600, "800x600"},   {1024, 768, "1024x768"},
              {1366, 768, "1366x768"}, {1600, 900, "1600x900"}, {1920, 1080, "1920x1080"}};
  WriteAllOrNone(dm.Connection, {&t}, [&] {
    if (!t.IsEmpty())
      return;
    for (const auto &r : rows) {
      t.Append();
      t.FieldByName("Felbontas").SetAsString(QString::fromLatin1(r.name));
      t.FieldByName("Width").SetAsInteger(r.w - f);
      t.FieldByName("Height").SetAsInteger(r.h - c);
      t.Post();
    }
  });
}

void FillLookupTables(TDm &dm, const TStartUpHooks &hooks) {
  FillCodes(dm, "UrlapListFiltersT", kUrlapListFilters);
  FillCodes(dm, "DocFormatT", kDocFormat);
  FillCodes(dm, "MonitorFormatT", kMonitorFormat);
  FillCodes(dm, "FrequencyOfT", kFrequencyOf);
  FillCodes(dm, "UrlapIntervallT", kUrlapIntervall);
  FillCodes(dm, "CommandTypeT", kCommandType);
  FillCodes(dm, "DisplayContentT", kDisplayContent);
  FillFelbontas(dm, hooks);
  FillCodes(dm, "AudChT", kAudCh);
  FillCodes(dm, "TableFormatT", kTableFormat);
  FillCodes(dm, "FCodeT", kFCode);
  FillCodes(dm, "ImageTypeT", kImageType);
  FillCodes(dm, "ValueTypeT", kValueType);
  FillCodes(dm, "CommTypeT", kCommType);
  dm.MemTable(QStringLiteral("CommTypeT")).First();
  {
    TMemTable &t = dm.MemTable(QStringLiteral("ManufacturerT"));
    t.Open();
    for (const char *name : {"Delta", "Delta AS", "Schneider", "Wago"}) {
      t.Append();
      t.Fields(0).SetAsString(QString::fromLatin1(name));
      t.Post();
    }
  }
  FillTextValues(dm, "IntervallT", kIntervall);
  FillTextValues(dm, "Intervall2T", kIntervall2);
  FillCodes(dm, "SaveFlagT", kSaveFlag);
  FillCodes(dm, "ControlTypeT", kControlType);
  FillCodes(dm, "PointerTypeT", kPointerType);
  FillCodes(dm, "PointerLengthT", kPointerLength);
  FillCodes(dm, "ClickOperationT", kClickOperation);
  FillCodes(dm, "BtnClickOperationT", kBtnClickOperation);
  FillCodes(dm, "AlakzatT", kAlakzat);
  FillCodes(dm, "GradientT", kGradient);
  FillCodes(dm, "LineStyleT", kLineStyle);
  {
    static const struct {
      const char *format, *description;
    } rows[] = {{"YYYY.MM.DD.", "Dátum: 2016.03.21."},
                {"YYYY.MMM.DD.", "Dátum: 2016.már.21. "},
                {"YYYY.MMMMM.DD.", "Dátum: 2016.március 21."},
                {"YYYY.MMMMM.DD. DDDD", "Dátum: 2016.március 21. hétfő"},
                {"DD.MM.YYYY.", "Dátum: Nap.Hó.Év"},
                {"HH:NN:SS", "Óra"},
                {"HH:NN", "Óra"},
                {"YYYY.MM.DD. HH:NN:SS", "Dátum és óra"}};
    TMemTable &t = dm.MemTable(QStringLiteral("ClockFormatT"));
    t.Open();
    for (const auto &r : rows) {
      t.Append();
      t.Fields(0).SetAsString(QString::fromUtf8(r.format));
      t.Fields(1).SetAsString(QString::fromUtf8(r.description));
      t.Post();
    }
  }
  FillCodes(dm, "PointStyleT", kPointStyle);
  FillCodes(dm, "FieldTypeT", kFieldType);
  FillCodes(dm, "AvgT", kAvg);
  {
    TMemTable &t = dm.MemTable(QStringLiteral("EmailAlarmOptionT"));
    t.Open();
    t.Append(); // "Inaktív" has no code
    t.Fields(1).SetAsString(QStringLiteral("Inaktív"));
    t.Post();
    static const TCodeText rows[] = {
        {0, "Csak a beállított időpontban"}, {1, "Riasztáskor is"}, {2, "Csak riasztáskor"}};
    for (const TCodeText &r : rows) {
      t.Append();
      t.Fields(0).SetAsInteger(r.code);
      t.Fields(1).SetAsString(QString::fromUtf8(r.text));
      t.Post();
    }
  }
}

} // namespace tarvindo
