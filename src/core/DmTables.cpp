// The field lists of every table and memory dataset of the data module. Sizes of strings are
// characters; the first field of a table is its key.
#include "DmTables.h"

#include "DisplayFormat.h"

#include <array>
#include <iterator>
#include <string_view>

namespace tarvindo {

namespace {

// The editor of an integer field with this tag is a colour list.
constexpr int kColourTag = 2;
// Descriptions and patterns alternate with '|' between them: the text "Hangok(...)" is followed by
// "*.wav;*.mp3;*.ogg", then the all-files text by its own pattern. An added entry needs both
// halves, or the later pairs slip by one. The text holds an accented letter and is decoded by
// ToTableDef as UTF-8, so the source must keep that encoding.
const char kSoundFilter[] = "Hangok(*.wav;*.mp3;*.ogg)|*.wav;*.mp3;*.ogg|Minden fájl (*.*)|*.*";

// A row reads: name, type letter, size, label, display format, flags, lookup dataset, key field,
// lookup key, lookup result, display width, tag. Whatever a row leaves out takes its default. The
// last row shows a full lookup: Plc takes Name from the row of PlcT whose ID equals PlcID here.
// ToTableDef gives it the kind Lookup, where the rows above it become plain data.
const TFieldDecl kValuesSetsT[] = {
    {"ID", 'A'},
    {"PlcID", 'I'},
    {"Block", 'S', 20},
    {"ValueName", 'S', 50, "Változónév"},
    {"LongName", 'S', 200, "Hosszú név"},
    {"TypeI", 'I'},
    {"FCode", 'I'},
    {"WordNo", 'I'},
    {"WrAddr", 'I'},
    {"BitNo", 'I'},
    {"Scale", 'F'},
    {"SaveFlag", 'I'},
    {"Expression", 'M'},
    {"WriteToPlc", 'B'},
    {"LifeSign", 'I'},
    {"VSize", 'I'},
    {"SaveLinkId1", 'I'},
    {"SaveLinkId2", 'I'},
    {"SaveLinkId3", 'I'},
    {"Minimum", 'M'},
    {"Maximum", 'M'},
    {"Prefix", 'S', 20},
    {"Suffix", 'S', 20},
    {"VarType", 'I'},
    {"Decimals", 'I'},
    {"ReadOnly", 'B'},
    {"Rights", 'I'},
    {"Plc", 'S', 20, "", "", fLookup, "PlcT", "PlcID", "ID", "Name"},
};

// The first sixteen columns of kValuesSetsT in the same order, for a second dataset on the same
// ValuesSets table that kTables declares with the condition "SaveFlag>=0". The two lists are
// written out separately, so a column renamed or retyped above must be changed here by hand; the
// compiler does not compare them.
const TFieldDecl kSavedFieldsT[] = {
    {"ID", 'A'},
    {"PlcID", 'I'},
    {"Block", 'S', 20},
    {"ValueName", 'S', 50, "Változónév"},
    {"LongName", 'S', 200, "Hosszú név"},
    {"TypeI", 'I'},
    {"FCode", 'I'},
    {"WordNo", 'I'},
    {"WrAddr", 'I'},
    {"BitNo", 'I'},
    {"Scale", 'F'},
    {"SaveFlag", 'I'},
    {"Expression", 'M'},
    {"WriteToPlc", 'B'},
    {"LifeSign", 'I'},
    {"VSize", 'I'},
};

// This list serves two tables: Plc of the project and UndoPlc of the undo database. A column
// added, moved or retyped here therefore changes the layout of both at once. The ID of a row is
// what the Plc lookup of kValuesSetsT searches, and Name is what it shows, so these two names must
// stay in step with that lookup.
const TFieldDecl kPlcT[] = {
    {"ID", 'A'},
    {"Name", 'S', 20, "Plc neve"},
    {"CommTypeI", 'I'},
    {"IP", 'S', 20, "IP cím"},
    {"Port", 'S', 20, "IP Port(502)"},
    {"Serial", 'S', 64, "Soros port"},
    {"Baudrate", 'I'},
    {"Stopbits", 'I'},
    {"DataBits", 'I'},
    {"Parity", 'I'},
    {"Address", 'I', 0, "Slave Address"},
    {"Manufacturer", 'S', 30},
    {"RegOffs", 'I', 0, "Bázis cím"},
    {"MaxRegNo", 'I'},
    {"TimeOut", 'I', 0, "TimeOut(ms)"},
    {"ClockRegister", 'I', 0, "Idő feltöltés MW"},
    {"ClockBCD", 'B', 0, "Idő BCDben"},
    {"ClockAllMinutes", 'B'},
    {"ClockWithHolidays", 'B'},
    {"BellRegister", 'I', 0, "Hiba feltöltés MW"},
    {"Master", 'B'},
    {"ALarmOut", 'I', 0, "Riasztás mp."},
    {"DWordOrderLH", 'B'},
    {"MerkerOffs", 'I'},
    {"InputBitOffs", 'I'},
    {"InputRegOffs", 'I'},
    {"GCT", 'I'},
    {"DNA", 'I'},
    {"DA1", 'I'},
    {"DA2", 'I'},
    {"SNA", 'I'},
    {"SA1", 'I'},
    {"SA2", 'I'},
    {"MDHalf", 'B'},
    {"SingleOrderLH", 'I'},
    {"URLGetDevices", 'M'},
    {"URLGetCurrentValues", 'M'},
    {"Token", 'S', 100},
    {"CompanyName", 'S', 100},
    {"CompanyID", 'S', 100},
};

// AlarmSound and EventSound name no lookup dataset and carry no fLookup flag, so they stay plain
// data fields. Their lookup key holds the word "FileName" and their lookup result the file filter;
// ToTableDef copies both texts unchanged, and whoever reads the definition has to tell them from a
// real lookup by the missing dataset.
const TFieldDecl kSettingsT[] = {
    {"ID", 'A'},
    {"SpeechFunction", 'B'},
    {"SpeechEngine", 'S', 50},
    {"SpeechSpeed", 'I'},
    {"SpeechVolume", 'I'},
    {"SpeechPitch", 'I'},
    {"Zoom", 'I'},
    {"Felbontas", 'I'},
    {"ScanTimeSec", 'F'},
    {"MapPagesErth", 'I'},
    {"PlcStatusPanel", 'B'},
    {"UserEnterNeed", 'B'},
    {"UsersEditUsers", 'B'},
    {"SmtpServer", 'S', 50},
    {"SmtpPort", 'S', 20},
    {"SmtpUser", 'S', 100},
    {"SmtpPwd", 'S', 255},
    {"SmtpTimeOut", 'I'},
    {"Tree", 'I'},
    {"TreeLeft", 'I'},
    {"TreeTop", 'I'},
    {"TreeWidth", 'I'},
    {"TreeHeight", 'I'},
    {"TreeSizing", 'B'},
    {"TreeFont", 'S', 128},
    {"MapPagesFont", 'S', 128},
    {"GrafTree", 'I'},
    {"GrafTreeLeft", 'I'},
    {"GrafTreeTop", 'I'},
    {"GrafTreeWidth", 'I'},
    {"GrafTreeHeight", 'I'},
    {"GrafTreeFont", 'S', 128},
    {"GrafPagesFont", 'S', 128},
    {"GrafPagesErth", 'I'},
    {"GrafTreeSizing", 'B'},
    {"AlarmsBelowTree", 'B'},
    {"GsmModemReset", 'B'},
    {"GsmModem", 'B'},
    {"GsmOff", 'S', 32},
    {"GsmOn", 'S', 32},
    {"GsmResetInit", 'S', 32},
    {"GrafTreeEqualMap", 'B'},
    {"AlarmSound", 'S', 255, "", "", 0, "", "", "FileName", kSoundFilter},
    {"AlarmSoundRepeat", 'I'},
    {"EventSound", 'S', 255, "", "", 0, "", "", "FileName", kSoundFilter},
    {"EventSoundRepeat", 'I'},
    {"AlarmNino", 'B'},
    {"EventBeep", 'B'},
    {"AcknoledgeEvent", 'M'},
    {"GsmModemAudCh", 'I'},
    {"SmsLength", 'I'},
    {"EventsBelowTree", 'B'},
    {"AlarmFont", 'S', 128},
    {"NoCloseUnder90", 'B'},
    {"QuestionBeforeClose", 'B'},
    {"NotAlarmWindow", 'B', 0, "Nincs riasztás ablak"},
    {"AlarmWindowStayOnTop", 'B', 0, "Riasztás ablak felül"},
    {"Monitors", 'I'},
    {"OnlyMapsAndGraphs", 'B'},
    {"NoMailInAdmin", 'B'},
    {"PlcStatError", 'F'},
    {"RestartHours", 'I'},
    {"SmtpLocalPort", 'S', 20},
    {"SmtpHdrFrom", 'S', 100},
    {"SeeMeSms", 'B'},
    {"SeeMeKey", 'S', 255},
    {"SeeMeUrl", 'S', 50},
    {"EventsTabsVisibleUneder90", 'B'},
};

// One row carries a PcName, and the entry in kTables names that column in the place where other
// tables have their row condition. The 64 characters of PcName are the limit for a machine name
// here.
const TFieldDecl kSetByPCT[] = {
    {"ID", 'A'},
    {"SaveData", 'B', 0, "Adatmentés"},
    {"PcName", 'S', 64, "Gép neve"},
};

// The UserT dataset is declared with "AccessDenied<>True", so its condition leaves out users
// marked as denied. UserGroup holds the group as text of 30 characters, the same type and size as
// in kUserGroupT and kMapsT, so the three sizes belong together.
const TFieldDecl kUserT[] = {
    {"ID", 'A'},
    {"UserNev", 'S', 30, "Felhasználó"},
    {"PassNev", 'S', 255, "Jelszó"},
    {"PassNow", 'S', 30},
    {"Rights", 'I', 0, "Jogosultság"},
    {"UserGroup", 'S', 30, "Felhasználói csoport"},
    {"ExpiredMinutes", 'I', 0, "Kiléptetés"},
    {"AccessDenied", 'B', 0, "Tiltott"},
};

// Users and maps keep the UserGroup text itself, not this ID. Renaming a group here therefore does
// not by itself change the text in their rows.
const TFieldDecl kUserGroupT[] = {
    {"ID", 'A'},
    {"UserGroup", 'S', 30, "Felhasználói csoport"},
};

// The ALevel number is a column of its own beside the key. Controls has an integer column of the
// same name.
const TFieldDecl kALevelT[] = {
    {"ID", 'A'},
    {"ALevel", 'I'},
    {"ALevelName", 'S', 50},
    {"Visible", 'B'},
};

// The ID is a counter, and several tables have an integer EventGroupID beside it: EventExp,
// TelEventLink, Email and Events among them.
const TFieldDecl kEventGroupT[] = {
    {"ID", 'A'},
    {"EventGroup", 'S', 40, "Esemény csoport"},
};

// The columns come in an on half and an off half: condition, text, alarm, phone and scan for each.
// The conditions are memos and so have no declared length, while the texts stop at 250 characters.
// kEventXT and kBlockExpressionT repeat many of these columns with their own lists, so a changed
// type or size has to be carried over to them.
const TFieldDecl kEventExpT[] = {
    {"ID", 'A'},
    {"EventGroupID", 'I', 0, "Esemény csoport"},
    {"ExpOn", 'M', 0, "Bekapcsolás feltétel"},
    {"StrOn", 'S', 250, "Esemény szöveg"},
    {"AlarmOn", 'B', 0, "Riaszt?"},
    {"AlarmOnPhone", 'B'},
    {"AlarmOnScan", 'I', 0, "OnScan"},
    {"ExpOff", 'M', 0, "Kikapcsolás feltétel"},
    {"StrOff", 'S', 250, "Kikapcsoláshoz üzenet"},
    {"AlarmOff", 'B', 0, "Riaszt?"},
    {"AlarmOffPhone", 'B'},
    {"EventOff", 'B'},
    {"AlarmOffScan", 'I', 0, "OffScan"},
    {"MapID", 'I'},
    {"ReCanAlarmMin", 'I'},
    {"Inactive", 'B'},
};

// Two datasets, TelefonT and Telefon2T, share this list. TelefonGroupID is stored and merely
// picked through a lookup, because it lacks fLookup. Hivas and SMS have the flag: they are read
// from the TelefonGroupT row whose ID equals TelefonGroupID, so a change of either value belongs
// in the group, not in the telephone number.
const TFieldDecl kTelefonT[] = {
    {"ID", 'A'},
    // Chosen by the group's name in the record editor.
    {"TelefonGroupID", 'I', 0, "Csoport", "", 0, "TelefonGroupT", "", "ID", "TelefonGroup"},
    {"Prioritas", 'I', 0, "Prioritás"},
    {"Szam", 'S', 20, "Szám"},
    {"Kiserlet", 'I', 0, "Kísérlet"},
    {"Varakozas", 'I', 0, "Várakozás"},
    {"Hivas", 'B', 0, "Hivás", "", fLookup, "TelefonGroupT", "TelefonGroupID", "ID", "Hivas"},
    {"SMS", 'B', 0, "", "", fLookup, "TelefonGroupT", "TelefonGroupID", "ID", "SMS"},
};

// TelefonGroupT and TelefonGroup2T are both built from this list. The lookups of kTelefonT name
// TelefonGroupT and its columns ID, TelefonGroup, Hivas and SMS as text, so renaming one of them
// here goes unnoticed by the compiler.
const TFieldDecl kTelefonGroupT[] = {
    {"ID", 'A'},     {"TelefonGroup", 'S', 20, "Csoport"}, {"Hivas", 'B', 0, "Hivás"}, {"SMS", 'B'},
    {"SMSAll", 'B'},
};

// Joins telephone groups and event groups, one pair to a row. In kTables it is the detail of
// TelefonGroupT: ID there is paired with TelefonGroupID here. The event side, EventGroupID, has no
// such link declared.
const TFieldDecl kTelEventLinkT[] = {
    {"ID", 'A'},
    {"EventGroupID", 'I', 0, "Esemény csoport"},
    {"TelefonGroupID", 'I', 0, "Csoport"},
    {"Active", 'B', 0, "Aktív"},
};

// The lookup columns here carry no fLookup flag, so the IDs are stored in the row and the other
// dataset gives the texts to choose from. SendAlarms differs from its neighbours in its key names:
// it pairs with EmailAlarmID and shows EmailAlarmStr, as kEmailAlarmOptionT spells them.
// EventGroupID is hidden but remains a field of the dataset. kEmailTimeT repeats these twelve
// columns in the same order.
const TFieldDecl kEmailT[] = {
    {"ID", 'A'},
    {"ToAddr", 'M', 0, "Címzett", "", fRequired},
    {"Uzenet", 'M', 0, "Üzenet szöveg"},
    // The pages and forms a definition can name: the lookup queries of the e-mail page, which
    // hold only those the user's rights reach.
    {"MapID", 'I', 0, "Térkép oldal", "", 0, "EmailMapQ", "", "ID", "MapName"},
    {"GrafikonID", 'I', 0, "Grafikon oldal", "", 0, "EmailGraphQ", "", "ID", "Grafikon"},
    {"UrlapID", 'I', 0, "Űrlap", "", 0, "EmailUrlapQ", "", "ID", "UrlapName"},
    {"MonitorID", 'I', 0, "Adat monitor", "", 0, "MonitorT", "", "ID", "MonitorName"},
    {"Subject", 'S', 200, "Tárgy"},
    {"SendTime", 'D'},
    {"EveryHour", 'B', 0, "Minden órában"},
    {"EventGroupID", 'I', 0, "", "", fHidden},
    {"SendAlarms", 'I', 0, "Küldés", "", 0, "EmailAlarmOptionT", "", "EmailAlarmID", "EmailAlarmStr"},
};

// StartTime and CycleTime are both date-time columns, so a cycle is held as a time value and not
// as a number of seconds or minutes.
const TFieldDecl kCommandListT[] = {
    {"ID", 'A'},        {"Name", 'S', 160}, {"SmsCode", 'S', 50},
    {"StartTime", 'D'}, {"CycleTime", 'D'}, {"EventStart", 'I'},
};

// The table is itself called CommandsT, with the same name as its dataset. CommandID is a plain
// integer here; kTables declares no master for it, so the link to a command list is not part of
// this definition.
const TFieldDecl kCommandsT[] = {
    {"ID", 'A'}, {"CommandID", 'I'}, {"CommandCode", 'I'}, {"CommandText", 'M'}, {"CommandVar", 'I'},
};

// The top of a chain that kTables links by master and key: ReceptVarT and SaveReceptT both follow
// ReceptT by ReceptID, and SaveReceptVarT follows SaveReceptT by SaveReceptID. The required name
// has to be filled before a row is complete.
const TFieldDecl kReceptT[] = {
    {"ID", 'A'},
    {"Recept", 'S', 50, "", "", fRequired},
    {"SaveReceptID", 'I'},
};

// A row ties one variable to one recipe, which is why both IDs are required. ReceptID is the
// column that kTables links to ID of ReceptT.
const TFieldDecl kReceptVarT[] = {
    {"ID", 'A'},
    {"ReceptID", 'I', 0, "", "", fRequired},
    {"VarID", 'I', 0, "", "", fRequired},
};

// Detail of ReceptT and at the same time master of SaveReceptVarT. ReceptID is not marked
// required, unlike the name and the time.
const TFieldDecl kSaveReceptT[] = {
    {"ID", 'A'},
    {"ReceptID", 'I'},
    {"Nev", 'S', 100, "Név", "", fRequired},
    // Tag 1: the record editor keeps the time of a saved set, not its date alone.
    {"Idopont", 'D', 0, "Időpont", "", fRequired, "", "", "", "", 0, 1},
    {"Megjegyzes", 'S', 255, "Megjegyzés"},
};

// AValue keeps the value as text of up to 250 characters, whatever the type of the variable in
// VarID. A reader therefore has to convert it, and a longer text does not fit the declared size.
const TFieldDecl kSaveReceptVarT[] = {
    {"ID", 'A'},
    {"SaveReceptID", 'I', 0, "", "", fRequired},
    {"VarID", 'I', 0, "", "", fRequired},
    {"AValue", 'S', 250, "Érték"},
};

// The six time columns are numbered Idopont, Idopont2 to Idopont6, so the first has no digit. The
// weekday names have uneven capitals (Monday but TuesDay), and the same spelling returns in
// kUrlapTimeT, whose list follows this one up to DocFormat and leaves out EventId.
const TFieldDecl kUrLapT[] = {
    {"ID", 'A'},
    {"UrlapName", 'S', 100, "Úrlap neve", "", fRequired},
    {"FrequencyOf", 'I', 0, "Gyakoriság"},
    {"Idopont", 'D', 0, "Mentés időpont 1"},
    {"Idopont2", 'D', 0, "Mentés időpont 2"},
    {"Idopont3", 'D', 0, "Mentés időpont 3"},
    {"Idopont4", 'D', 0, "Mentés időpont 4"},
    {"Idopont5", 'D', 0, "Mentés időpont 5"},
    {"Idopont6", 'D', 0, "Mentés időpont 6"},
    {"Monday", 'B', 0, "Hétfő"},
    {"TuesDay", 'B', 0, "Kedd"},
    {"WednesDay", 'B', 0, "Szerda"},
    {"ThursDay", 'B', 0, "Csütörtök"},
    {"FriDay", 'B', 0, "Péntek"},
    {"SaturDay", 'B', 0, "Szombat"},
    {"SunDay", 'B', 0, "Vasárnap"},
    {"Feljegyzes1", 'M', 0, "Feljegyzés1"},
    {"Feljegyzes2", 'M', 0, "Feljegyzés2"},
    {"Feljegyzes3", 'M', 0, "Feljegyzés3"},
    {"Rights", 'I', 0, "Jogok"},
    {"TableReadOnly", 'B', 0, "Táblázat csak olvasható"},
    {"Urlap1", 'L'},
    {"Urlap2", 'L'},
    {"Acknowledge", 'B', 0, "Nyugtázás szükséges"},
    {"DefIntervall", 'I', 0, "Idő intervallum"},
    {"LastUp", 'B', 0, "Utolsó rekord fent"},
    {"DocFormat", 'I'},
    {"EventId", 'I'},
};

// The columns of a form, as detail rows of UrLapT by UrlapID. FIndex is a separate integer from
// the counter ID, so a position can change without touching the key.
const TFieldDecl kUrLapListT[] = {
    {"ID", 'A'},
    {"UrlapID", 'I', 0, "Űrlap"},
    {"VarID", 'I', 0, "Betöltendő változó"},
    {"Question", 'S', 100, "Kérdés az adat elé"},
    {"Header", 'S', 20, "Fejléc a listán"},
    {"FieldType", 'I', 0, "Mező típus"},
    {"FieldSize", 'I', 0, "Stringhossz"},
    {"Filter", 'I', 0, "Szűrési feltétel?"},
    {"FIndex", 'I'},
};

// Mappa uses the lookup texts in another way: no dataset, no fLookup flag, and the word
// "Directory" in the place of the lookup key. It is the folder counterpart of "FileName" in
// kSettingsT. MonitorID of kEmailT is chosen from this table by MonitorName.
const TFieldDecl kMonitorT[] = {
    {"ID", 'A'},
    {"MonitorName", 'S', 100, "Monitor csoport név"},
    {"Mappa", 'S', 255, "Mentés mappa", "", 0, "", "", "Directory"},
    // Chosen by their texts in the record editor.
    {"Intervall", 'I', 0, "Küldött Intervallum", "", 0, "UrlapIntervallT", "", "ID", "UrlapIntervall"},
    {"Formatum", 'S', 3, "Formátum", "", 0, "MonitorFormatT", "", "ID", "DocFormat"},
};

// Blokk and ValueName are both fetched through the same stored ValueID from ValuesSetsT, so
// changing that one ID changes both shown texts. Their sizes, 20 and 50, repeat those of Block and
// ValueName in kValuesSetsT and have to grow with them, or a longer name has no room here.
const TFieldDecl kMonitorLineT[] = {
    {"ID", 'A'},
    {"MonitorID", 'I'},
    {"ValueID", 'I'},
    {"Blokk", 'S', 20, "Blokk", "", fLookup, "ValuesSetsT", "ValueID", "ID", "Block"},
    {"ValueName", 'S', 50, "Változónév", "", fLookup, "ValuesSetsT", "ValueID", "ID", "ValueName"},
};

// Master of StackFieldsT, which refers to this ID by StackID.
const TFieldDecl kStackT[] = {
    {"ID", 'A'},
    {"StackName", 'S', 50},
};

// One key column and ten value columns numbered 0 to 9. kStackValuesT has the same shape, KeyValue
// with Value0 to Value9, but holds floats where this table holds integers. Adding an eleventh
// value means extending both lists.
const TFieldDecl kStackFieldsT[] = {
    {"ID", 'A'},          {"StackID", 'I'},     {"KeyField", 'I'},    {"ValueField0", 'I'},
    {"ValueField1", 'I'}, {"ValueField2", 'I'}, {"ValueField3", 'I'}, {"ValueField4", 'I'},
    {"ValueField5", 'I'}, {"ValueField6", 'I'}, {"ValueField7", 'I'}, {"ValueField8", 'I'},
    {"ValueField9", 'I'},
};

// kTables gives this table the index text "Idopont;ID", which ToTableDef turns into one index over
// the two columns. With ID as the second column, alarms of the same instant still have a fixed
// order. Acknowledge is a yes or no here, whereas in kEventsT the column of that name is a time.
const TFieldDecl kAlarmsT[] = {
    {"ID", 'A'},
    {"Idopont", 'D', 0, "Időpont"},
    {"Message2", 'M', 0, "Üzenet"},
    {"Alarm", 'B', 0, "Riasztás"},
    {"Acknowledge", 'B', 0, "Nyugta"},
    {"UserId", 'I', 0, "Felhasználó"},
    {"EventID", 'I'},
};

// The index text "ATime;ID|LinkID" gives two indexes: one over ATime and ID, one over LinkID
// alone. Renaming any of these columns needs the same change in kTables, because the index text is
// not checked against this list. Acknowledge is a date-time and AckUser goes with it, so an
// acknowledgement records both when and by whom.
const TFieldDecl kEventsT[] = {
    {"ID", 'A'},
    {"ATime", 'D', 0, "Időpont"},
    {"EventStr", 'M', 0, "Esemény"},
    {"EventGroupID", 'I', 0, "Esemény csoport"},
    {"EventExpID", 'I', 0, "Feltétel"},
    {"Acknowledge", 'D', 0, "Nyugtázva"},
    {"AckUser", 'I', 0, "Nyugtázta"},
    {"Alarm", 'B', 0, "Riasztás"},
    {"ItIsOn", 'B', 0, "Bekapcsolva"},
    {"LinkID", 'I', 0, "Kezdete"},
};

// Indexed by Idopont and then ID, like the alarms, so entries written at the same instant keep a
// definite order.
const TFieldDecl kUserEventT[] = {
    {"ID", 'A'},
    {"Idopont", 'D', 0, "Időpont"},
    {"UserID", 'I'},
    {"UserEvent", 'M'},
};

// The columns of kHivasT followed by Done, in the same order. The declared format HH:NN:SS writes
// minutes as NN; ToTableDef translates it because the column is a date-time.
const TFieldDecl kCallDoneT[] = {
    {"ID", 'A'},
    {"Idopont", 'D', 0, "Időpont", "HH:NN:SS"},
    {"TelefonID", 'I'},
    {"TelefonGroupID", 'I', 0, "Csoport"},
    {"Szam", 'S', 20, "Szám"},
    {"SMS", 'B'},
    {"ClearIfDone", 'B', 0, "Többi szám törlése"},
    {"Alarm", 'M'},
    {"Done", 'B'},
};

// A subset of the e-mail definition with Processed and SentFiles added. It keeps its own copies of
// address, text and subject, and has no column that refers back to a definition.
const TFieldDecl kSentEmailT[] = {
    {"ID", 'A'},
    {"ToAddr", 'M', 0, "Címzett", "", fRequired},
    {"Uzenet", 'M', 0, "Üzenet szöveg"},
    {"Subject", 'S', 200, "Tárgy"},
    {"SendTime", 'D'},
    {"Processed", 'B'},
    {"SentFiles", 'M'},
};

// The colour columns spell out the empty lookup texts and a display width of 0 merely to reach the
// last place, the tag. Leaving one of these fillers out would shift kColourTag into the display
// width. The columns are ordinary integers in every other respect.
const TFieldDecl kGrafikonT[] = {
    {"ID", 'A'},
    {"Grafikon", 'S', 30},
    {"Tree", 'I'},
    {"StartTime", 'D'},
    {"EndTime", 'D'},
    {"Intervallum", 'F'},
    {"Rights", 'I'},
    {"MinimumLeft", 'F'},
    {"MaximumLeft", 'F'},
    {"MinimumRight", 'F'},
    {"MaximumRight", 'F'},
    {"Dim3", 'B'},
    {"BackGroundColor", 'I', 0, "Háttér", "", 0, "", "", "", "", 0, kColourTag},
    {"ForeColor", 'I', 0, "Betűszín", "", 0, "", "", "", "", 0, kColourTag},
    {"Trend", 'B'},
    {"EmphaSized", 'I'},
    {"OnlyTreeRoot", 'B'},
    {"GIndex", 'I'},
    {"GridColor", 'I', 0, "Rács szín jobb lépték", "", 0, "", "", "", "", 0, kColourTag},
    {"GridLeftColor", 'I', 0, "Rács szín bal", "", 0, "", "", "", "", 0, kColourTag},
    {"MinMax", 'B'},
};

// Detail of GrafikonT by GrafikonID. ValueName is calculated, so ToTableDef gives it a kind other
// than Data and code has to supply its text; what the row holds is ValueID.
const TFieldDecl kGrafikonLinesT[] = {
    {"ID", 'A'},
    {"GrafikonID", 'I'},
    {"ValueID", 'I'},
    {"Color", 'I', 0, "Szín", "", 0, "", "", "", "", 0, kColourTag},
    {"LineStyle", 'I', 0, "Stílus"},
    {"LineWidth", 'I', 0, "Szélesség"},
    {"PointStyle", 'I', 0, "Pontok"},
    {"LIndex", 'I'},
    {"LeftAxis", 'B'},
    {"Visible", 'B'},
    {"Offset", 'F'},
    {"Smooth", 'B'},
    {"TimeOffset", 'F'},
    {"EmphaSized", 'B'},
    {"Average", 'I'},
    {"Stair", 'B'},
    {"Invert", 'B'},
    {"GStyle", 'I'},
    {"ValueName", 'S', 100, "", "", fCalculated},
};

// Grafikon is a Boolean in this table, while in kGrafikonT and kGMinMaxT the same name is a text
// of 30 characters. Code that handles columns by name cannot assume one type for it.
const TFieldDecl kPopupPosT[] = {
    {"ID", 'A'},
    {"Grafikon", 'B'},
    {"MapOrVarId", 'I'},
    {"X", 'I'},
    {"Y", 'I'},
    {"Width", 'I', 0, "szélesség"},
    {"Height", 'I', 0, "Magasság"},
    {"Intervall", 'F'},
};

// The key is spelled "id" here and "ID" in most other lists. ToTableDef copies names letter for
// letter, so the spelling reaches the table definition as it stands.
const TFieldDecl kStackValuesT[] = {
    {"id", 'A'},     {"Idopont", 'D'}, {"KeyValue", 'F'}, {"Value0", 'F'}, {"Value1", 'F'},
    {"Value2", 'F'}, {"Value3", 'F'},  {"Value4", 'F'},   {"Value5", 'F'}, {"Value6", 'F'},
    {"Value7", 'F'}, {"Value8", 'F'},  {"Value9", 'F'},
};

// A start and an end for the key, both floats like KeyValue in kStackValuesT, so the limits
// compare with it without conversion.
const TFieldDecl kStackFilterT[] = {
    {"id", 'A'},
    {"StartKeyValue", 'F'},
    {"EndKeyValue", 'F'},
};

// Declared with the condition "ID=1", so the dataset shows at most the one row with that key. The
// readings are floats, even the codes and the direction, while sunrise and sunset are date-times.
const TFieldDecl kWeatherT[] = {
    {"ID", 'A'},
    {"Idopont", 'D', 0, "Időpont"},
    {"Chill", 'F', 0, "Hőérzet"},
    {"Direction", 'F', 0, "Szél irány"},
    {"Speed", 'F', 0, "Szél sebesség"},
    {"Humidity", 'F', 0, "Páratartalom"},
    {"Visibility", 'F', 0, "Láthatóság"},
    {"Pressure", 'F', 0, "Légnyomás"},
    {"Rising", 'F'},
    {"Sunrise", 'D', 0, "Napkelte"},
    {"Sunset", 'D', 0, "Napnyugta"},
    {"Temp", 'F', 0, "Hőmérséklet"},
    {"ForeCastTodayLow", 'F'},
    {"ForeCastToDayHigh", 'F'},
    {"ForeCastTodayCode", 'F'},
    {"ForeCastTomorowLow", 'F'},
    {"ForeCastTomorowHigh", 'F'},
    {"ForeCastTomorowCode", 'F'},
};

// Kod is an integer, while the code columns of kWeatherT are floats; code that matches the two has
// to compare across the types. Kep is a blob.
const TFieldDecl kWeatherCodeT[] = {
    {"Id", 'A'},
    {"Kod", 'I'},
    {"Leiras", 'S', 40},
    {"Kep", 'L'},
};

// The field called Color has the colour tag, which takes the empty fillers before it to reach the
// last place. MapIndex is separate from the counter ID. Several tables refer to a map by MapID,
// among them Controls, EventExp and Email.
const TFieldDecl kMapsT[] = {
    {"ID", 'A'},
    {"MapName", 'S', 50, "Térképlap neve"},
    {"Color", 'I', 0, "Háttér", "", 0, "", "", "", "", 0, kColourTag},
    {"UserGroup", 'S', 30, "Felhasználói csoport"},
    {"Rights", 'I', 0, "Jogosultság"},
    {"OnlyPopup", 'B', 0, "Csak felbukkanó"},
    {"OnlyTreeRoot", 'B', 0, "Csak főfa"},
    {"Modal", 'B'},
    {"Width", 'I', 0, "szélesség"},
    {"Height", 'I', 0, "Magasság"},
    {"X", 'I'},
    {"Y", 'I'},
    {"MapIndex", 'I'},
    {"Tree", 'I', 0, "Főfa alatt"},
    {"NoClosePopup", 'B'},
};

// The master list of the control columns. It is constexpr, unlike most other lists here, because
// the undo and clipboard layouts are computed from it at compile time. A column appended here
// appears in those copies too, at their end. One that is renamed or removed while MovedAfter or
// AsMemos still names it stops the build.
constexpr TFieldDecl kControlsT[] = {
    {"ID", 'A'},
    {"MapID", 'I', 0, "Térkép ID"},
    {"Xpoz", 'I'},
    {"YPoz", 'I'},
    {"Width", 'I', 0, "Szélesség"},
    {"Height", 'I', 0, "Magasság"},
    {"ControlType", 'S', 10, "Vezérlő típus"},
    {"DisplayContent", 'I', 0, "Kijelzés"},
    {"Caption", 'M', 0, "Szöveg"},
    {"CaptionValue", 'M'},
    {"CaptionValueMin", 'M', 0, "Minimum érték"},
    {"CaptionValueMax", 'M', 0, "Maximum érték"},
    {"FontName", 'S', 50, "Font"},
    {"FontSize", 'I', 0, "Font méret"},
    {"Bold", 'B', 0, "Félkövér"},
    {"Italic", 'B', 0, "Dőlt"},
    {"Visible", 'M', 0, "Látható"},
    {"Rotation", 'M'},
    {"Blink", 'M', 0, "Villog"},
    {"Transparent", 'B', 0, "Átlátszó"},
    {"ReadOnly", 'B', 0, "Csak olvasható"},
    {"Rights", 'I', 0, "Jogok"},
    {"Alignment", 'I', 0, "Igazítás"},
    {"Color1", 'I'},
    {"Color2", 'I'},
    {"Color3", 'I'},
    {"Color4", 'I'},
    {"ColorValue", 'M', 0, "Szín érték"},
    {"ColorValueMin", 'F', 0, "Szín érték minimum"},
    {"ColorValueMax", 'F', 0, "Szín érték maximum"},
    {"ColorSchema", 'I', 0, "Színséma"},
    {"EloTag", 'S', 20, "Előtag"},
    {"UtoTag", 'S', 20, "Utótag"},
    {"Fejlec", 'S', 50, "Fejléc"},
    {"Font2Size", 'I', 0, "Font2 méret"},
    {"HorizontalDim", 'S', 100, "Vízszintes dimenzió"},
    {"VerticalDim", 'S', 100, "Függőleges dimenzió"},
    {"XMinimum", 'F'},
    {"XMaximum", 'F'},
    {"YMinimum", 'M'},
    {"YMaximum", 'M'},
    {"XIncrement", 'F'},
    {"XDateTime", 'B'},
    {"XCanSame", 'B'},
    {"YIncrement", 'F'},
    {"YDateTime", 'B'},
    {"Sebesseg", 'S', 100, "Sebesség"},
    {"Reverse", 'S', 100, "Fordított irány"},
    {"Decimals", 'I', 0, "Tizedesek"},
    {"Files", 'M', 0, "Kép fájlok"},
    {"StartAngle", 'F', 0, "Start szög"},
    {"EndAngle", 'F', 0, "Vég szög"},
    {"Minimum", 'M', 0, "Megadható minimum"},
    {"Maximum", 'M', 0, "Megadható maximum"},
    {"Zorder", 'I'},
    {"PopupMap", 'I'},
    {"GrafikonID", 'I'},
    {"ClickOperation", 'I'},
    {"Karima", 'B'},
    {"PointerType", 'I'},
    {"PointerLength", 'I'},
    {"Sectors", 'B'},
    {"SectorColorLoLo", 'I'},
    {"SectorColorLow", 'I'},
    {"SectorColorMed", 'I'},
    {"SectorColorHi", 'I'},
    {"SectorColorHiHi", 'I'},
    {"SectorLoLo", 'M'},
    {"SectorLow", 'M'},
    {"SectorHi", 'M'},
    {"SectorHiHi", 'M'},
    {"CenterVisible", 'B'},
    {"ScaleTicks", 'B'},
    {"MajorTicks", 'I'},
    {"MinorTicks", 'I'},
    {"Rotating", 'M'},
    {"FixToresPont", 'S', 20},
    {"ParentID", 'I'},
    {"ParentPageIndex", 'I'},
    {"Intervall", 'F'},
    {"Hint", 'S', 250},
    {"Flow", 'I'},
    {"Mozaik", 'B'},
    {"ControlType2", 'I'},
    {"PageIndex", 'I'},
    {"ValueFormat", 'I'},
    {"CaptionSchemaID", 'I', 0, "SzövegID"},
    {"AllPage", 'B'},
    {"EventViewID", 'I'},
    {"CaptionToColor", 'B'},
    {"ReceptID", 'I'},
    {"SaveReceptID", 'I'},
    {"UrlapID", 'I'},
    {"BtnFejlec", 'S', 50},
    {"NoFrame", 'B'},
    {"AutoSize", 'B'},
    {"Hexa", 'B'},
    {"Gradient0", 'I'},
    {"Gradient45", 'I'},
    {"Gradient90", 'I'},
    {"Gradient135", 'I'},
    {"Gradient180", 'I'},
    {"Gradient225", 'I'},
    {"Gradient270", 'I'},
    {"Gradient315", 'I'},
    {"URL", 'M'},
    {"PopupGrafikonID", 'I'},
    {"MouseCursor", 'I'},
    {"CaptionToPopup", 'B'},
    {"TextAlignment", 'I'},
    {"VarPoz", 'B'},
    {"VarSize", 'B'},
    {"VarXPoz", 'M'},
    {"VarYPoz", 'M'},
    {"VarWidth", 'M'},
    {"VarHeight", 'M'},
    {"RowByRow", 'B'},
    {"RowSettings", 'I'},
    {"ALevel", 'I'},
    {"VarsInBlock", 'B'},
};

// Copies of the Controls columns in other databases (see kUndoT and kClipBoardT below).
using TControlsFields = std::array<TFieldDecl, std::size(kControlsT)>;

// Copies the plain array into a std::array, because a built-in array can neither be returned nor
// passed by value. The layout functions below can then work on copies and leave kControlsT
// untouched.
constexpr TControlsFields ControlsFields() {
  TControlsFields fields{};
  // The array type takes its length from kControlsT itself, so the loop covers the whole list even
  // after a column is added, and there is no second count to maintain.
  for (size_t i = 0; i < fields.size(); ++i)
    fields[i] = kControlsT[i];
  return fields;
}

// Finds a column by its exact text, capitals included: "Xpoz" and "YPoz" are spelled differently
// in the list, and asking for "XPoz" finds nothing. The first match wins, which MovedAfter relies
// on while the array briefly holds its last column twice.
constexpr size_t IndexOf(const TControlsFields &fields, std::string_view name) {
  // Comparing a string_view with the char pointer of the field compares the characters, not the
  // addresses.
  for (size_t i = 0; i < fields.size(); ++i)
    if (name == fields[i].name)
      return i;
  // Reached when no column matches. The layouts are constexpr variables, so the throw makes their
  // initialiser invalid and a misspelt name never gets as far as a running program.
  throw "no such Controls column"; // a compile error in a constant expression
}

// 'fields' with the columns 'names' taken out and put back, in that order, after 'after'.
constexpr TControlsFields MovedAfter(TControlsFields fields, std::initializer_list<std::string_view> names,
                                     std::string_view after) {
  // Moves one column per pass and works on the by-value copy. In kUndoT, YMinimum starts at place
  // 39 and XCanSame at 43, counted from 0; after both passes XIncrement, XDateTime and XCanSame
  // stand at 39 to 41, YMinimum at 42 and YMaximum at 43. YIncrement keeps its place, 44, as do
  // the columns outside that stretch.
  for (std::string_view name : names) {
    // A copy, not a reference: the next loop writes over this slot.
    const TFieldDecl moved = fields[IndexOf(fields, name)];
    // Closes the gap by pulling the later columns one place forward. The last slot is not cleared
    // and now holds a second copy of its column; the shift to the right below uses up that spare
    // place.
    for (size_t i = IndexOf(fields, name); i + 1 < fields.size(); ++i)
      fields[i] = fields[i + 1];
    // Looked up after the gap is closed, since the target may have moved forward with the others.
    // In the first pass for kUndoT, XCanSame has gone from 43 to 42, so the free place is 43; an
    // index taken before the removal would put the column one place too far back.
    const size_t at = IndexOf(fields, after) + 1;
    // Runs from the end downwards so that a column is copied before its slot is overwritten. Going
    // upwards would spread the column at 'at' over the whole tail.
    for (size_t i = fields.size() - 1; i > at; --i)
      fields[i] = fields[i - 1];
    // Fills the slot that the shift has left as a duplicate, so each column is present exactly
    // once again.
    fields[at] = moved;
    // The next name goes behind the one just placed, which keeps the given order. With a fixed
    // target, YMaximum would land directly after XCanSame and so in front of YMinimum.
    after = name;
  }
  return fields;
}

// The designer's undo snapshots ("Undo" + level): the columns of Controls, with YMinimum and
// YMaximum after XCanSame, as the undo files of earlier versions have them.
constexpr TControlsFields kUndoT = MovedAfter(ControlsFields(), {"YMinimum", "YMaximum"}, "XCanSame");

// 'fields' with the columns 'names' turned into memo columns.
constexpr TControlsFields AsMemos(TControlsFields fields, std::initializer_list<std::string_view> names) {
  // The order of the names does not matter here, since columns change in place and none moves. A
  // name that is already a memo passes through unchanged.
  for (std::string_view name : names) {
    // A reference, so that the changes reach the array; 'fields' itself is a by-value copy and the
    // list passed in stays as it was.
    TFieldDecl &f = fields[IndexOf(fields, name)];
    f.type = 'M';
    // A length belongs to string columns. HorizontalDim, for example, arrives as 'S' with 100 and
    // leaves as 'M' with 0; its name and label stay.
    f.size = 0;
  }
  return fields;
}

// The clipboard and the block files: the columns of Controls in the order of the older clipboard
// files (Rotation after ReadOnly). Those files kept several expression columns as short strings;
// here they are memos, so that a copy carries an expression of any length whole. Files of the
// older layout open all the same: the columns keep their names and places.
constexpr TControlsFields ClipBoardFields() {
  // Of these fourteen names, HorizontalDim, VerticalDim, Sebesseg and Reverse are strings of 100
  // characters in kControlsT and do change. The other ten are memos there already. Naming them
  // keeps them memos in the clipboard even if their type in Controls is changed later.
  TControlsFields fields =
      AsMemos(ControlsFields(), {"CaptionValueMin", "CaptionValueMax", "Visible", "HorizontalDim",
                                 "VerticalDim", "Sebesseg", "Reverse", "Minimum", "Maximum", "SectorLoLo",
                                 "SectorLow", "SectorHi", "SectorHiHi", "Rotating"});
  // Rotation leaves place 17, counted from 0; Blink, Transparent and ReadOnly move up to 17 to 19,
  // and Rotation settles at 20. Rights and the columns after it stay where they were.
  return MovedAfter(fields, {"Rotation"}, "ReadOnly");
}
// A constexpr object with static storage, so its address can go into kTables and the column names
// are checked during the build.
constexpr TControlsFields kClipBoardT = ClipBoardFields();

// clang-format off
const TFieldDecl kColorSchemaT[] = {
    {"ID", 'A'},        {"SchemaName", 'S', 50, "Séma neve"}, {"Back0", 'I'},     {"Back1", 'I'},     {"Back2", 'I'},
    {"Back3", 'I'},     {"Back4", 'I'},          {"Back5", 'I'},     {"Back6", 'I'},     {"Back7", 'I'},
    {"Back8", 'I'},     {"Back9", 'I'},          {"Back10", 'I'},    {"Back11", 'I'},    {"Font0", 'I'},
    {"Font1", 'I'},     {"Font2", 'I'},          {"Font3", 'I'},     {"Font4", 'I'},     {"Font5", 'I'},
    {"Font6", 'I'},     {"Font7", 'I'},          {"Font8", 'I'},     {"Font9", 'I'},     {"Font10", 'I'},
    {"Font11", 'I'},    {"BackTwo0", 'I'},       {"BackTwo1", 'I'},  {"BackTwo2", 'I'},  {"BackTwo3", 'I'},
    {"BackTwo4", 'I'},  {"BackTwo5", 'I'},       {"BackTwo6", 'I'},  {"BackTwo7", 'I'},  {"BackTwo8", 'I'},
    {"BackTwo9", 'I'},  {"BackTwo10", 'I'},      {"BackTwo11", 'I'}, {"ForeTwo0", 'I'},  {"ForeTwo1", 'I'},
    {"ForeTwo2", 'I'},  {"ForeTwo3", 'I'},       {"ForeTwo4", 'I'},  {"ForeTwo5", 'I'},  {"ForeTwo6", 'I'},
    {"ForeTwo7", 'I'},  {"ForeTwo8", 'I'},       {"ForeTwo9", 'I'},  {"ForeTwo10", 'I'}, {"ForeTwo11", 'I'},
    {"MaxColors", 'I'}, {"Exchange1", 'F'},      {"Exchange2", 'F'}, {"Exchange3", 'F'}, {"Exchange4", 'F'},
    {"Exchange5", 'F'}, {"Exchange6", 'F'},      {"Exchange7", 'F'}, {"Exchange8", 'F'},
};
// clang-format on

const TFieldDecl kCaptionSchemaT[] = {
    {"ID", 'A'},
    {"CaptionName", 'S', 50, "Szöveg azonosító"},
    {"Caption", 'M', 0, "Szöveg"},
    {"ColorSchemaID", 'I', 0, "Színséma"},
};

// The table is called Picture and its dataset ImageT, so a search for one name does not find the
// other. The file name and the directory are kept in separate columns of 240 characters.
const TFieldDecl kImageT[] = {
    {"ID", 'A'},
    {"Picture", 'L'},
    {"FileName", 'S', 240},
    {"Directory", 'S', 240},
};

// Width and Height are hidden, which clears the visible mark in the definition but keeps the
// values readable by code. The text in Felbontas is what a user sees.
const TFieldDecl kFelbontasT[] = {
    {"ID", 'A'},
    {"Felbontas", 'S', 20, "Felbontás"},
    {"Width", 'I', 0, "", "", fHidden},
    {"Height", 'I', 0, "", "", fHidden},
};

// Most columns repeat kValuesSetsT by name, but with differences to mind when rows are copied: ID
// is a plain integer, so the variable's own ID can be stored; Expression is a string of 250
// characters where the project has a memo; LongName, the three SaveLinkId columns, Minimum and
// Maximum are absent. The format of Value is numeric and passes through ToTableDef unchanged.
const TFieldDecl kValuesNowT[] = {
    {"ID", 'I'},
    {"PlcID", 'I', 0, "Plc"},
    {"Block", 'S', 20, "Blokk"},
    {"ValueName", 'S', 50, "Érték neve"},
    {"Value", 'F', 0, "Érték", "#0.0###"},
    {"TypeI", 'I', 0, "Típus"},
    {"FCode", 'I', 0, "Címtér"},
    {"WordNo", 'I', 0, "Cím"},
    {"WrAddr", 'I'},
    {"BitNo", 'I'},
    {"Scale", 'F', 0, "Skála"},
    {"SaveFlag", 'I'},
    {"Expression", 'S', 250},
    {"WriteToPlc", 'B'},
    {"LifeSign", 'I'},
    {"VSize", 'I'},
    {"Prefix", 'S', 20},
    {"Suffix", 'S', 20},
    {"VarType", 'I'},
    {"Decimals", 'I'},
    {"ReadOnly", 'B'},
    {"Rights", 'I'},
    {"ValueText", 'M', 0, "Szöveg"}, // the text of a String variable, whose Value stays 0
};

// Columns of the user table with the same sizes, but with a plain integer ID and without
// AccessDenied. ExpiredTime is added as a date-time beside ExpiredMinutes, the period it goes
// with.
const TFieldDecl kUserNowT[] = {
    {"ID", 'I'},          {"UserNev", 'S', 30},   {"PassNev", 'S', 255},   {"Rights", 'I'},
    {"PassNow", 'S', 30}, {"UserGroup", 'S', 30}, {"ExpiredMinutes", 'I'}, {"ExpiredTime", 'D'},
};

// An event condition together with its running state. The conditions, texts and alarm marks carry
// the names of kEventExpT; columns such as EventStarted, AlarmTime and LastAlarm exist only in
// this memory dataset, so their contents are not part of the stored condition. EventID is separate
// from ID, and both are plain integers that code has to fill.
const TFieldDecl kEventXT[] = {
    {"ID", 'I'},
    {"EventXOn", 'I'},
    {"EventXOff", 'I'},
    {"AlarmStarted", 'B'},
    {"EventID", 'I'},
    {"AlarmOn", 'B'},
    {"AlarmOnPhone", 'B'},
    {"AlarmOnScan", 'I', 0, "OnScan"},
    {"EventGroupID", 'I', 0, "Esemény csoport"},
    {"ExpOn", 'M', 0, "Bekapcsolás feltétel"},
    {"StrOn", 'S', 250, "Esemény szöveg"},
    {"ExpOff", 'M', 0, "Kikapcsolás feltétel"},
    {"StrOff", 'S', 250, "Kikapcsoláshoz üzenet"},
    {"AlarmOff", 'B', 0, "Riaszt?"},
    {"AlarmOffPhone", 'B'},
    {"EventOff", 'B'},
    {"AlarmOffScan", 'I', 0, "OffScan"},
    {"AlarmTime", 'D'},
    {"MapID", 'I'},
    {"EventStarted", 'B'},
    {"EventTime", 'D'},
    {"ReCanAlarmMin", 'I'},
    {"LastAlarm", 'D'},
    {"LastMsg", 'S', 512},
    {"Inactive", 'B'},
};

// The same columns, in the same order, as CallDone has before its Done column. A column changed
// here needs the same change there if rows are to pass between the two by position.
const TFieldDecl kHivasT[] = {
    {"ID", 'A'},
    {"Idopont", 'D', 0, "Időpont", "HH:NN:SS"},
    {"TelefonID", 'I'},
    {"TelefonGroupID", 'I', 0, "Csoport"},
    {"Szam", 'S', 20, "Szám"},
    {"SMS", 'B'},
    {"ClearIfDone", 'B', 0, "Többi szám törlése"},
    {"Alarm", 'M'},
};

// The four figures share the format "#0.###", which has no fixed decimal, unlike the "#0.0###" of
// ValuesNowT. The Color column has no colour tag here.
const TFieldDecl kGMinMaxT[] = {
    {"Grafikon", 'S', 30},
    {"Now", 'F', 0, "", "#0.###"},
    {"Maximum", 'F', 0, "", "#0.###"},
    {"AvgValue", 'F', 0, "", "#0.###"},
    {"Minimum", 'F', 0, "", "#0.###"},
    {"Color", 'I'},
    {"ValueId", 'I'},
};

// Two datasets, SimulatorT and SimulatorCopyT, have this layout, so a row fits from one into the
// other column for column. The value column is called AValue, not Value as in kValuesNowT.
const TFieldDecl kSimulatorT[] = {
    {"ID", 'I'},
    {"PlcID", 'I', 0, "Plc"},
    {"Block", 'S', 20, "Blokk"},
    {"ValueName", 'S', 50, "Érték neve"},
    {"TypeI", 'I', 0, "Típus"},
    {"FCode", 'I', 0, "Címtér"},
    {"WordNo", 'I', 0, "Cím"},
    {"WrAddr", 'I'},
    {"BitNo", 'I'},
    {"Scale", 'F'},
    {"AValue", 'F', 0, "Érték"},
    {"RandomValue", 'I'},
    {"ValueText", 'M', 0, "Szöveg"}, // the text a String variable reads from the simulated images
};

// A number pair and a bit pair, each with the value to set and the old one. The dataset has no ID
// column, so a row cannot be tied to a variable by its contents.
const TFieldDecl kModValueT[] = {
    {"SetValue", 'F'},
    {"OldValue", 'F'},
    {"SetBit", 'B'},
    {"OldBit", 'B'},
};

// Shared by ValuesEditT and SValuesEditT. It holds a selection of the variable's columns under
// their usual names and has no ID of its own.
const TFieldDecl kValuesEditT[] = {
    {"PlcID", 'I', 0, "Plc"}, {"Block", 'S', 20},         {"FCode", 'I', 0, "Címtér"},
    {"TypeI", 'I'},           {"Scale", 'F', 0, "Skála"}, {"SaveFlag", 'I', 0, "Mentés"},
};

// The stored columns of kValuesSetsT in the same order, with Multi in place of the Plc lookup.
// Expression is a string limited to 16384 characters, while the project table keeps a memo without
// a declared length. ID is a plain integer, so a new row can be filled before the project table
// has numbered it. The required marks sit on the name, address, scale and saving columns; PlcID is
// not among them.
const TFieldDecl kNewValuesT[] = {
    {"ID", 'I'},
    {"PlcID", 'I', 0, "Plc"},
    {"Block", 'S', 20},
    {"ValueName", 'S', 50, "Érték neve", "", fRequired},
    {"LongName", 'S', 200, "Hosszú név"},
    {"TypeI", 'I'},
    {"FCode", 'I', 0, "Címtér", "", fRequired},
    {"WordNo", 'I', 0, "Cím", "", fRequired},
    {"WrAddr", 'I'},
    {"BitNo", 'I'},
    {"Scale", 'F', 0, "Skála", "", fRequired},
    {"SaveFlag", 'I', 0, "Mentés", "", fRequired},
    {"Expression", 'S', 16384},
    {"WriteToPlc", 'B'},
    {"LifeSign", 'I'},
    {"VSize", 'I'},
    {"SaveLinkId1", 'I'},
    {"SaveLinkId2", 'I'},
    {"SaveLinkId3", 'I'},
    {"Minimum", 'M'},
    {"Maximum", 'M'},
    {"Prefix", 'S', 20},
    {"Suffix", 'S', 20},
    {"VarType", 'I'},
    {"Decimals", 'I'},
    {"ReadOnly", 'B'},
    {"Rights", 'I'},
    {"Multi", 'I'},
};

// The twelve columns of kEmailT in the same order for a dataset in memory, but with the address
// and the text as wide memos and without the lookups. Since there are no required or hidden marks
// here either, the checks of the e-mail definition do not carry over to this copy.
const TFieldDecl kEmailTimeT[] = {
    {"ID", 'I'},
    {"ToAddr", 'W', 0, "Címzett"},
    {"Uzenet", 'W', 0, "Üzenet szöveg"},
    {"MapID", 'I', 0, "Térkép oldal"},
    {"GrafikonID", 'I', 0, "Grafikon oldal"},
    {"UrlapID", 'I'},
    {"MonitorID", 'I'},
    {"Subject", 'S', 200, "Tárgy"},
    {"SendTime", 'D'},
    {"EveryHour", 'B', 0, "Minden órában"},
    {"EventGroupID", 'I'},
    {"SendAlarms", 'I'},
};

// Follows kUrLapT column by column up to DocFormat; EventId is missing. The three notes are wide
// memos here and memos there, so copying a row crosses two types.
const TFieldDecl kUrlapTimeT[] = {
    {"ID", 'I'},
    {"UrlapName", 'S', 100, "", "", fRequired},
    {"FrequencyOf", 'I', 0, "Gyakoriság"},
    {"Idopont", 'D'},
    {"Idopont2", 'D', 0, "Mentés időpont 2"},
    {"Idopont3", 'D', 0, "Mentés időpont 3"},
    {"Idopont4", 'D', 0, "Mentés időpont 4"},
    {"Idopont5", 'D', 0, "Mentés időpont 5"},
    {"Idopont6", 'D', 0, "Mentés időpont 6"},
    {"Monday", 'B', 0, "Hétfő"},
    {"TuesDay", 'B', 0, "Kedd"},
    {"WednesDay", 'B', 0, "Szerda"},
    {"ThursDay", 'B', 0, "Csütörtök"},
    {"FriDay", 'B', 0, "Péntek"},
    {"SaturDay", 'B', 0, "Szombat"},
    {"SunDay", 'B', 0, "Vasárnap"},
    {"Feljegyzes1", 'W'},
    {"Feljegyzes2", 'W'},
    {"Feljegyzes3", 'W'},
    {"Rights", 'I'},
    {"TableReadOnly", 'B'},
    {"Urlap1", 'L'},
    {"Urlap2", 'L'},
    {"Acknowledge", 'B'},
    {"DefIntervall", 'I'},
    {"LastUp", 'B', 0, "Utolsó rekord fent"},
    {"DocFormat", 'I'},
};

// Unlike kUndoValuesLevelT below, a level here also records a MapID. The first four columns of the
// two lists are the same.
const TFieldDecl kUndoLevelT[] = {
    {"ID", 'A'}, {"UndoLevel", 'I'}, {"TableName", 'S', 20}, {"Operation", 'S', 200}, {"MapID", 'I'},
};

// The levels for variables have a table of their own beside UndoLevel, with their own UndoLevel
// numbers, so equal numbers in the two tables need not belong together.
const TFieldDecl kUndoValuesLevelT[] = {
    {"ID", 'A'},
    {"UndoLevel", 'I'},
    {"TableName", 'S', 20},
    {"Operation", 'S', 200},
};

// The event condition as a block file holds it. It lacks ReCanAlarmMin and Inactive of kEventExpT,
// so these two settings are not carried by a block. The key is spelled "Id" and is a plain
// integer, not a counter.
const TFieldDecl kBlockExpressionT[] = {
    {"Id", 'I'},
    {"EventGroupID", 'I', 0, "Esemény csoport"},
    {"ExpOn", 'M', 0, "Bekapcsolás feltétel"},
    {"StrOn", 'S', 250, "Esemény szöveg"},
    {"AlarmOn", 'B', 0, "Riaszt?"},
    {"AlarmOnPhone", 'B'},
    {"AlarmOnScan", 'I', 0, "OnScan"},
    {"ExpOff", 'M', 0, "Kikapcsolás feltétel"},
    {"StrOff", 'S', 250, "Kikapcsoláshoz üzenet"},
    {"AlarmOff", 'B', 0, "Riaszt?"},
    {"AlarmOffPhone", 'B'},
    {"EventOff", 'B'},
    {"AlarmOffScan", 'I', 0, "OffScan"},
    {"MapID", 'I'},
};

// From here on come small lists that pair a code with a text; apart from EmailAlarmOptionT,
// UrlapIntervallT and MonitorFormatT, the field lists above do not name them as lookups. Their
// rows are not declared here, just their columns.
const TFieldDecl kValueTypeT[] = {
    {"ID", 'I'},
    {"ValueType", 'S', 32},
};

// The code column has the name of CommTypeI in kPlcT, so the two pair up by the same name instead
// of by "ID".
const TFieldDecl kCommTypeT[] = {
    {"CommTypeI", 'I'},
    {"CommTypeStr", 'S', 30},
};

// FCode is also the name of the code column in the variable lists. Name has room for 10
// characters.
const TFieldDecl kFCodeT[] = {
    {"FCode", 'I'},
    {"Name", 'S', 10},
};

// Pairs by name with SaveFlag of the variable lists. The dataset SavedFieldsT is declared with the
// condition SaveFlag>=0, so a negative code in this list would mark variables which that dataset
// leaves out.
const TFieldDecl kSaveFlagT[] = {
    {"SaveFlag", 'I'},
    {"SaveFlagStr", 'S', 20},
};

const TFieldDecl kControlTypeT[] = {
    {"ID", 'I'},
    {"Name", 'S', 30},
};

// The same two columns, with the same names and sizes, as kImageTypeT, so code that reads one of
// the datasets by column name can read the other.
const TFieldDecl kDisplayContentT[] = {
    {"DisplayContentCode", 'I'},
    {"DisplayContent", 'S', 50},
};

const TFieldDecl kImageTypeT[] = {
    {"DisplayContentCode", 'I'},
    {"DisplayContent", 'S', 50},
};

// The same layout as kBtnClickOperationT. The two are separate datasets, so equal IDs need not
// have equal texts.
const TFieldDecl kClickOperationT[] = {
    {"ID", 'I'},
    {"ClickOperation", 'S', 30},
};

const TFieldDecl kBtnClickOperationT[] = {
    {"ID", 'I'},
    {"ClickOperation", 'S', 30},
};

const TFieldDecl kPointerTypeT[] = {
    {"ID", 'I'},
    {"PointerType", 'S', 30},
};

const TFieldDecl kPointerLengthT[] = {
    {"ID", 'I'},
    {"PointerLength", 'S', 30},
};

const TFieldDecl kAlakzatT[] = {
    {"ID", 'I'},
    {"Alakzat", 'S', 30},
};

const TFieldDecl kGradientT[] = {
    {"ID", 'I'},
    {"Gradient", 'S', 30},
};

// A list without a code: the text itself is the value. Its 30 characters match Manufacturer in
// kPlcT, and the two sizes should change together.
const TFieldDecl kManufacturerT[] = {
    {"Manufacturer", 'S', 30},
};

// The value is a float and not an ID, so a choice is looked up by number. Intervall2T has the same
// columns in a dataset of its own.
const TFieldDecl kIntervallT[] = {
    {"IdoStr", 'S', 10},
    {"IdoValue", 'F'},
};

const TFieldDecl kIntervall2T[] = {
    {"IdoStr", 'S', 10},
    {"IdoValue", 'F'},
};

const TFieldDecl kLineStyleT[] = {
    {"ID", 'I'},
    {"Style", 'S', 30},
};

const TFieldDecl kPointStyleT[] = {
    {"ID", 'I'},
    {"Style", 'S', 30},
};

const TFieldDecl kAvgT[] = {
    {"ID", 'I'},
    {"Style", 'S', 30},
};

const TFieldDecl kFieldTypeT[] = {
    {"ID", 'I'},
    {"FieldType", 'S', 20},
};

// The integer key fits FrequencyOf in the form lists, while the text column here has that same
// name; the column names alone do not tell code from text.
const TFieldDecl kFrequencyOfT[] = {
    {"ID", 'I'},
    {"FrequencyOf", 'S', 40},
};

// Source of the choices for Intervall in kMonitorT, which names this dataset and its columns ID
// and UrlapIntervall as text. A renamed column has to be changed there too.
const TFieldDecl kUrlapIntervallT[] = {
    {"ID", 'I'},
    {"UrlapIntervall", 'S', 30},
};

const TFieldDecl kUrlapListFiltersT[] = {
    {"ID", 'I'},
    {"UrlapListFilter", 'S', 30},
};

const TFieldDecl kDocFormatT[] = {
    {"ID", 'I'},
    {"DocFormat", 'S', 30},
};

// Named by the Formatum lookup of kMonitorT. Its columns equal those of kDocFormatT, but it is a
// separate dataset, so the monitor's choices can differ from the form's.
const TFieldDecl kMonitorFormatT[] = {
    {"ID", 'I'},
    {"DocFormat", 'S', 30},
};

const TFieldDecl kTableFormatT[] = {
    {"FormatFlag", 'I'},
    {"FormatStr", 'S', 40},
};

// Keyed by the format text itself, without a number; Description is the readable half of the pair.
const TFieldDecl kClockFormatT[] = {
    {"Format", 'S', 50},
    {"Description", 'S', 100},
};

const TFieldDecl kCommandTypeT[] = {
    {"ID", 'I'},
    {"TypeText", 'S', 50},
};

const TFieldDecl kAudChT[] = {
    {"Id", 'I'},
    {"AudCh", 'S', 30},
};

// The lookup of SendAlarms in kEmailT relies on these two names, which differ from the usual ID
// and text pair.
const TFieldDecl kEmailAlarmOptionT[] = {
    {"EmailAlarmID", 'I'},
    {"EmailAlarmStr", 'S', 30},
};

// The variables as the undo files and the block files keep them: the stored columns in the
// order of earlier versions, without the lookup of the PLC's name.
const TFieldDecl kUndoValuesSetsT[] = {
    {"ID", 'A'},          {"PlcID", 'I'},       {"Block", 'S', 20},   {"ValueName", 'S', 50, "Változónév"},
    {"TypeI", 'I'},       {"FCode", 'I'},       {"WordNo", 'I'},      {"WrAddr", 'I'},
    {"BitNo", 'I'},       {"Scale", 'F'},       {"SaveFlag", 'I'},    {"LongName", 'S', 200, "Hosszú név"},
    {"Expression", 'M'},  {"WriteToPlc", 'B'},  {"LifeSign", 'I'},    {"VSize", 'I'},
    {"SaveLinkId1", 'I'}, {"SaveLinkId2", 'I'}, {"SaveLinkId3", 'I'}, {"Minimum", 'M'},
    {"Maximum", 'M'},     {"Prefix", 'S', 20},  {"Suffix", 'S', 20},  {"VarType", 'I'},
    {"Decimals", 'I'},    {"ReadOnly", 'B'},    {"Rights", 'I'},
};

// A row gives the table name, the dataset names separated by ';', the database, the field list
// with its length, a row condition, then the master dataset, its key and the matching column here,
// and last the indexes. Three rows use the table name ValuesSets: two in the project and one in
// the block files, so a table name does not identify a row. The length must come from the same
// list as the pointer, since a larger one would make ToTableDef read past the end.
const TTableDecl kTables[] = {
    {"ValuesSets", "ValuesSetsT", TDmDb::Project, kValuesSetsT, std::size(kValuesSetsT), "", "", "", "", ""},
    {"ValuesSets", "SavedFieldsT", TDmDb::Project, kSavedFieldsT, std::size(kSavedFieldsT), "SaveFlag>=0", "",
     "", "", ""},
    {"Plc", "PlcT", TDmDb::Project, kPlcT, std::size(kPlcT), "", "", "", "", ""},
    {"Settings", "SettingsT", TDmDb::Project, kSettingsT, std::size(kSettingsT), "", "", "", "", ""},
    {"SetByPC", "SetByPCT", TDmDb::Project, kSetByPCT, std::size(kSetByPCT), "PcName", "", "", "", ""},
    {"Users", "UserT", TDmDb::Project, kUserT, std::size(kUserT), "AccessDenied<>True", "", "", "", ""},
    {"UserGroups", "UserGroupT", TDmDb::Project, kUserGroupT, std::size(kUserGroupT), "", "", "", "", ""},
    {"ALevel", "ALevelT", TDmDb::Project, kALevelT, std::size(kALevelT), "", "", "", "", ""},
    {"EventGroup", "EventGroupT", TDmDb::Project, kEventGroupT, std::size(kEventGroupT), "", "", "", "", ""},
    {"EventExp", "EventExpT", TDmDb::Project, kEventExpT, std::size(kEventExpT), "", "", "", "", ""},
    {"Telefon2", "TelefonT;Telefon2T", TDmDb::Project, kTelefonT, std::size(kTelefonT), "", "", "", "", ""},
    {"TelefonGroup", "TelefonGroupT;TelefonGroup2T", TDmDb::Project, kTelefonGroupT,
     std::size(kTelefonGroupT), "", "", "", "", ""},
    {"TelEventLink", "TelEventLinkT", TDmDb::Project, kTelEventLinkT, std::size(kTelEventLinkT), "",
     "TelefonGroupT", "ID", "TelefonGroupID", ""},
    {"Email", "EmailT", TDmDb::Project, kEmailT, std::size(kEmailT), "", "", "", "", ""},
    {"CommandList", "CommandListT", TDmDb::Project, kCommandListT, std::size(kCommandListT), "", "", "", "",
     ""},
    {"CommandsT", "CommandsT", TDmDb::Project, kCommandsT, std::size(kCommandsT), "", "", "", "", ""},
    {"Recept", "ReceptT", TDmDb::Project, kReceptT, std::size(kReceptT), "", "", "", "", ""},
    {"ReceptVar", "ReceptVarT", TDmDb::Project, kReceptVarT, std::size(kReceptVarT), "", "ReceptT", "ID",
     "ReceptID", ""},
    {"SaveRecept", "SaveReceptT", TDmDb::Project, kSaveReceptT, std::size(kSaveReceptT), "", "ReceptT", "ID",
     "ReceptID", ""},
    {"SaveReceptVar", "SaveReceptVarT", TDmDb::Project, kSaveReceptVarT, std::size(kSaveReceptVarT), "",
     "SaveReceptT", "ID", "SaveReceptID", ""},
    {"UrLap", "UrLapT", TDmDb::Project, kUrLapT, std::size(kUrLapT), "", "", "", "", ""},
    {"UrlapList", "UrLapListT", TDmDb::Project, kUrLapListT, std::size(kUrLapListT), "", "UrLapT", "ID",
     "UrlapID", ""},
    {"Monitor", "MonitorT", TDmDb::Project, kMonitorT, std::size(kMonitorT), "", "", "", "", ""},
    {"MonitorLine", "MonitorLineT", TDmDb::Project, kMonitorLineT, std::size(kMonitorLineT), "", "MonitorT",
     "ID", "MonitorID", ""},
    {"StackT", "StackT", TDmDb::Project, kStackT, std::size(kStackT), "", "", "", "", ""},
    {"StackFieldsT", "StackFieldsT", TDmDb::Project, kStackFieldsT, std::size(kStackFieldsT), "", "StackT",
     "ID", "StackID", ""},
    {"Alarms", "AlarmsT", TDmDb::DataStore, kAlarmsT, std::size(kAlarmsT), "", "", "", "", "Idopont;ID"},
    {"Events", "EventsT", TDmDb::DataStore, kEventsT, std::size(kEventsT), "", "", "", "", "ATime;ID|LinkID"},
    {"UserEvent", "UserEventT", TDmDb::DataStore, kUserEventT, std::size(kUserEventT), "", "", "", "",
     "Idopont;ID"},
    {"CallDone", "CallDoneT", TDmDb::DataStore, kCallDoneT, std::size(kCallDoneT), "", "", "", "", ""},
    {"SentEmail", "SentEmailT", TDmDb::DataStore, kSentEmailT, std::size(kSentEmailT), "", "", "", "", ""},
    {"Grafikon", "GrafikonT", TDmDb::DataStore, kGrafikonT, std::size(kGrafikonT), "", "", "", "", ""},
    {"GrafikonLines", "GrafikonLinesT", TDmDb::DataStore, kGrafikonLinesT, std::size(kGrafikonLinesT), "",
     "GrafikonT", "ID", "GrafikonID", ""},
    {"PopupPos", "PopupPosT", TDmDb::DataStore, kPopupPosT, std::size(kPopupPosT), "", "", "", "", ""},
    {"StackValuesT", "StackValuesT", TDmDb::DataStore, kStackValuesT, std::size(kStackValuesT), "", "", "",
     "", ""},
    {"StackFilterT", "StackFilterT", TDmDb::DataStore, kStackFilterT, std::size(kStackFilterT), "", "", "",
     "", ""},
    {"Weather", "WeatherT", TDmDb::DataStore, kWeatherT, std::size(kWeatherT), "ID=1", "", "", "", ""},
    {"WeatherCode", "WeatherCodeT", TDmDb::DataStore, kWeatherCodeT, std::size(kWeatherCodeT), "", "", "", "",
     ""},
    {"Maps", "MapsT", TDmDb::Project, kMapsT, std::size(kMapsT), "", "", "", "", ""},
    {"Controls", "ControlsT", TDmDb::Project, kControlsT, std::size(kControlsT), "", "", "", "", ""},
    {"ColorSchema", "ColorSchemaT", TDmDb::Project, kColorSchemaT, std::size(kColorSchemaT), "", "", "", "",
     ""},
    {"CaptionSchema", "CaptionSchemaT", TDmDb::Project, kCaptionSchemaT, std::size(kCaptionSchemaT), "", "",
     "", "", ""},
    {"Picture", "ImageT", TDmDb::Project, kImageT, std::size(kImageT), "", "", "", "", ""},
    {"Felbontas", "FelbontasT", TDmDb::Project, kFelbontasT, std::size(kFelbontasT), "", "", "", "", ""},
    {"", "ValuesNowT", TDmDb::Memory, kValuesNowT, std::size(kValuesNowT), "", "", "", "", ""},
    {"", "UserNowT", TDmDb::Memory, kUserNowT, std::size(kUserNowT), "", "", "", "", ""},
    {"", "EventXT", TDmDb::Memory, kEventXT, std::size(kEventXT), "", "", "", "", ""},
    {"", "HivasT", TDmDb::Memory, kHivasT, std::size(kHivasT), "", "", "", "", ""},
    {"", "GMinMaxT", TDmDb::Memory, kGMinMaxT, std::size(kGMinMaxT), "", "", "", "", ""},
    {"", "SimulatorT;SimulatorCopyT", TDmDb::Memory, kSimulatorT, std::size(kSimulatorT), "", "", "", "", ""},
    {"", "ModValueT", TDmDb::Memory, kModValueT, std::size(kModValueT), "", "", "", "", ""},
    {"", "ValuesEditT;SValuesEditT", TDmDb::Memory, kValuesEditT, std::size(kValuesEditT), "", "", "", "",
     ""},
    {"", "NewValuesT", TDmDb::Memory, kNewValuesT, std::size(kNewValuesT), "", "", "", "", ""},
    {"", "EmailTimeT", TDmDb::Memory, kEmailTimeT, std::size(kEmailTimeT), "", "", "", "", ""},
    {"", "UrlapTimeT", TDmDb::Memory, kUrlapTimeT, std::size(kUrlapTimeT), "", "", "", "", ""},
    {"UndoLevel", "UndoLevelT", TDmDb::Undo, kUndoLevelT, std::size(kUndoLevelT), "", "", "", "", ""},
    {"UndoValuesLevel", "UndoValuesLevelT", TDmDb::Undo, kUndoValuesLevelT, std::size(kUndoValuesLevelT), "",
     "", "", "", ""},
    {"BlockExpression", "BlockExpressionT", TDmDb::Block, kBlockExpressionT, std::size(kBlockExpressionT), "",
     "", "", "", ""},
    {"", "ValueTypeT", TDmDb::Memory, kValueTypeT, std::size(kValueTypeT), "", "", "", "", ""},
    {"", "CommTypeT", TDmDb::Memory, kCommTypeT, std::size(kCommTypeT), "", "", "", "", ""},
    {"", "FCodeT", TDmDb::Memory, kFCodeT, std::size(kFCodeT), "", "", "", "", ""},
    {"", "SaveFlagT", TDmDb::Memory, kSaveFlagT, std::size(kSaveFlagT), "", "", "", "", ""},
    {"", "ControlTypeT", TDmDb::Memory, kControlTypeT, std::size(kControlTypeT), "", "", "", "", ""},
    {"", "DisplayContentT", TDmDb::Memory, kDisplayContentT, std::size(kDisplayContentT), "", "", "", "", ""},
    {"", "ImageTypeT", TDmDb::Memory, kImageTypeT, std::size(kImageTypeT), "", "", "", "", ""},
    {"", "ClickOperationT", TDmDb::Memory, kClickOperationT, std::size(kClickOperationT), "", "", "", "", ""},
    {"", "BtnClickOperationT", TDmDb::Memory, kBtnClickOperationT, std::size(kBtnClickOperationT), "", "", "",
     "", ""},
    {"", "PointerTypeT", TDmDb::Memory, kPointerTypeT, std::size(kPointerTypeT), "", "", "", "", ""},
    {"", "PointerLengthT", TDmDb::Memory, kPointerLengthT, std::size(kPointerLengthT), "", "", "", "", ""},
    {"", "AlakzatT", TDmDb::Memory, kAlakzatT, std::size(kAlakzatT), "", "", "", "", ""},
    {"", "GradientT", TDmDb::Memory, kGradientT, std::size(kGradientT), "", "", "", "", ""},
    {"", "ManufacturerT", TDmDb::Memory, kManufacturerT, std::size(kManufacturerT), "", "", "", "", ""},
    {"", "IntervallT", TDmDb::Memory, kIntervallT, std::size(kIntervallT), "", "", "", "", ""},
    {"", "Intervall2T", TDmDb::Memory, kIntervall2T, std::size(kIntervall2T), "", "", "", "", ""},
    {"", "LineStyleT", TDmDb::Memory, kLineStyleT, std::size(kLineStyleT), "", "", "", "", ""},
    {"", "PointStyleT", TDmDb::Memory, kPointStyleT, std::size(kPointStyleT), "", "", "", "", ""},
    {"", "AvgT", TDmDb::Memory, kAvgT, std::size(kAvgT), "", "", "", "", ""},
    {"", "FieldTypeT", TDmDb::Memory, kFieldTypeT, std::size(kFieldTypeT), "", "", "", "", ""},
    {"", "FrequencyOfT", TDmDb::Memory, kFrequencyOfT, std::size(kFrequencyOfT), "", "", "", "", ""},
    {"", "UrlapIntervallT", TDmDb::Memory, kUrlapIntervallT, std::size(kUrlapIntervallT), "", "", "", "", ""},
    {"", "UrlapListFiltersT", TDmDb::Memory, kUrlapListFiltersT, std::size(kUrlapListFiltersT), "", "", "",
     "", ""},
    {"", "DocFormatT", TDmDb::Memory, kDocFormatT, std::size(kDocFormatT), "", "", "", "", ""},
    {"", "MonitorFormatT", TDmDb::Memory, kMonitorFormatT, std::size(kMonitorFormatT), "", "", "", "", ""},
    {"", "TableFormatT", TDmDb::Memory, kTableFormatT, std::size(kTableFormatT), "", "", "", "", ""},
    {"", "ClockFormatT", TDmDb::Memory, kClockFormatT, std::size(kClockFormatT), "", "", "", "", ""},
    {"", "CommandTypeT", TDmDb::Memory, kCommandTypeT, std::size(kCommandTypeT), "", "", "", "", ""},
    {"", "AudChT", TDmDb::Memory, kAudChT, std::size(kAudChT), "", "", "", "", ""},
    {"", "EmailAlarmOptionT", TDmDb::Memory, kEmailAlarmOptionT, std::size(kEmailAlarmOptionT), "", "", "",
     "", ""},
    {"Undo", "UndoT", TDmDb::Undo, kUndoT.data(), kUndoT.size(), "", "", "", "", ""},
    {"UndoValuesSets", "UndoValuesSetsT", TDmDb::Undo, kUndoValuesSetsT, std::size(kUndoValuesSetsT), "", "",
     "", "", ""},
    // The undo copy of the PLCs has the columns of the PLC table itself.
    {"UndoPlc", "UndoPlcT", TDmDb::Undo, kPlcT, std::size(kPlcT), "", "", "", "", ""},
    {"ClipBoard", "ClipBoardT", TDmDb::Clipboard, kClipBoardT.data(), kClipBoardT.size(), "", "", "", "", ""},
    {"ValuesSets", "BlockValuesT", TDmDb::Block, kUndoValuesSetsT, std::size(kUndoValuesSetsT), "", "", "",
     "", ""},
};

} // namespace

// Hands out the static list by pointer and length. The caller owns nothing and must not free it;
// the rows stay valid for as long as the program runs. 'count' is written without a check, so it
// has to point to a real variable.
const TTableDecl *DmTableDecls(size_t *count) {
  *count = std::size(kTables);
  return kTables;
}

// Translates a declaration into the definition with Qt types. It reads the table name, the fields
// and the indexes; the dataset names, the database, the condition and the master link are not
// carried over and have to be taken from the declaration itself. The result holds its own strings
// and does not depend on 'decl' afterwards.
TTableDef ToTableDef(const TTableDecl &decl) {
  TTableDef def;
  // Declared texts are decoded as UTF-8 throughout, since labels such as "Változónév" hold
  // accented letters that a Latin-1 reading would spoil.
  def.name = QString::fromUtf8(decl.tableName);
  // Fields are added in declared order, so the layouts arranged by MovedAfter reach the definition
  // with their columns in place.
  for (size_t i = 0; i < decl.fieldCount; ++i) {
    const TFieldDecl &d = decl.fields[i];
    TFieldDef f;
    f.name = QString::fromUtf8(d.name);
    // The type has to be settled before the display format is filled in, because that step asks
    // whether the field is a date-time.
    switch (d.type) {
    case 'S':
      f.type = TFieldType::String;
      break;
    case 'I':
      f.type = TFieldType::Integer;
      break;
    case 'A':
      f.type = TFieldType::AutoInc;
      break;
    case 'B':
      f.type = TFieldType::Boolean;
      break;
    case 'F':
      f.type = TFieldType::Float;
      break;
    case 'D':
      f.type = TFieldType::DateTime;
      break;
    case 'M':
      f.type = TFieldType::Memo;
      break;
    // 'W' and 'M' stay apart as two types: the stored e-mail text is a memo, while the copy in
    // kEmailTimeT is a wide memo.
    case 'W':
      f.type = TFieldType::WideMemo;
      break;
    case 'L':
      f.type = TFieldType::Blob;
      break;
    default:
      // An unknown letter does not stop the conversion. The field keeps the default type of
      // TFieldDef and is still added to the table, so the warning is the one sign of a mistyped
      // letter.
      qWarning("unknown field type '%c' of %s", d.type, d.name);
      break;
    }
    // Counts characters for strings, such as 50 for ValueName; a field declared without a size
    // passes on the default, and the memo columns made by AsMemos pass on 0.
    f.size = d.size;
    f.label = QString::fromUtf8(d.label);
    // Declared date-time formats write the minute "NN"; Qt reads "mm".
    f.displayFormat = f.type == TFieldType::DateTime ? QtDateTimeFormat(QString::fromUtf8(d.displayFormat))
                                                     : QString::fromUtf8(d.displayFormat);
    // The flags are bits tested one by one, so a field can be required and hidden at once. Note
    // the opposite sense of the next line: a set fHidden bit makes 'visible' false.
    f.required = (d.flags & fRequired) != 0;
    f.visible = (d.flags & fHidden) == 0;
    // fLookup is tested first and wins if fCalculated is set as well. A lookup dataset alone does
    // not make a field a lookup: TelefonGroupID in kTelefonT names TelefonGroupT but has no flag
    // and stays Data, while Hivas in the same list has the flag and becomes Lookup.
    f.kind = (d.flags & fLookup)       ? TFieldKind::Lookup
             : (d.flags & fCalculated) ? TFieldKind::Calculated
                                       : TFieldKind::Data;
    // The four lookup texts are copied whatever the kind of the field. Stored columns use them for
    // their choices in the editor, and AlarmSound and Mappa use them for the file and folder
    // words, so copying them for Lookup fields alone would lose those.
    f.lookupDataSet = QString::fromUtf8(d.lookupDataSet);
    f.keyFields = QString::fromUtf8(d.keyFields);
    f.lookupKeyFields = QString::fromUtf8(d.lookupKeyFields);
    f.lookupResultField = QString::fromUtf8(d.lookupResultField);
    f.displayWidth = d.displayWidth;
    // Carries the editor hint along unchanged: 2 for a colour list, 1 for the date-time that keeps
    // its time of day.
    f.tag = d.tag;
    def.fields.append(f);
  }
  // The test looks at the first character, so the index text must not be a null pointer. Without
  // the test, splitting an empty text would still yield one empty part and add an index without a
  // real column. For "ATime;ID|LinkID" the split at '|' gives two parts, and the split at ';'
  // makes them the column lists ATime, ID and LinkID.
  if (*decl.index)
    for (const QString &index : QString::fromUtf8(decl.index).split(QLatin1Char('|')))
      def.indexes.append(index.split(QLatin1Char(';')));
  return def;
}

} // namespace tarvindo
