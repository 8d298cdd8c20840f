/*
 * Builds a dialog that edits the current PLC row, with one page of editors per kind of connection.
 * A table of specs, looked up by caption, gives each editor its field, kind and limits; the
 * constructor builds the pages from lists of captions, and a row binder ties the editors to the
 * row's fields. On showing, the serial ports are listed first, then the row is loaded, after which
 * the page is chosen and the hexadecimal labels are set. Choosing a manufacturer writes presets
 * into the same row, and closing with OK first checks the number limits.
 */
#include "PlcEditForm.h"

#include "DialogButtons.h"
#include "Dm.h"
#include "RowBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <climits>

namespace tarvindo {

namespace {

// One editor of a page, by its caption.
struct TEditorSpec {
  const char *caption;
  const char *field;
  char kind; // t text, n number, c check box, l list of choices, s serial port, m manufacturer
  // The limits matter for kind 'n' alone; the 0, 0 in some check box rows only fills the places
  // before the hint.
  int min = 0;
  int max = INT_MAX;
  const char *hint = nullptr;
};

// The caption is the lookup key, so it must be unique here and match the constructor's page lists
// letter for letter. A new editor needs a row here and its caption in the list of each page that
// shows it.
const TEditorSpec kEditors[] = {
    {"Soros port", "Serial", 's'},
    {"Baudrate", "Baudrate", 'l'},
    {"Stopbits", "Stopbits", 'l'},
    {"DataBits", "DataBits", 'l'},
    {"Parity", "Parity", 'l'},
    {"Slave Address", "Address", 'n', 1, 255},
    {"Gyártó", "Manufacturer", 'm'},
    {"Regiszter bázis cím", "RegOffs", 'n'},
    {"TimeOut(ms)", "TimeOut", 'n'},
    {"Idő BCDben", "ClockBCD", 'c', 0, 0, "az idő nem bináris, hanem bcd formátumban kerül feltöltésre"},
    {"Idő feltöltés MW", "ClockRegister", 'n'},
    {"Hiba feltöltés MW", "BellRegister", 'n'},
    {"A Plc a mester", "Master", 'c'},
    {"Riasztás idő (mp)", "ALarmOut", 'n'},
    {"Max.reg.szám", "MaxRegNo", 'n'},
    {"DWord sorrend", "DWordOrderLH", 'l'},
    {"Mem.bit bázis cím", "MerkerOffs", 'n'},
    {"Inputbit bázis cím", "InputBitOffs", 'n'},
    {"Input reg. bázis cím", "InputRegOffs", 'n'},
    {"MD cím fele az MW-nek", "MDHalf", 'c'},
    {"Float sorrend", "SingleOrderLH", 'l'},
    {"Munkanap+Hétnapja is", "ClockWithHolidays", 'c', 0, 0,
     "+1 regiszter feltöltése amiben az első byte hétfőn 1, vasárnap 7, és a kijelölések szerinti munka, "
     "vagy ünnepnap a második byte"},
    {"Idő feltöltés minden percben", "ClockAllMinutes", 'c', 0, 0, "töltse fel az időt minden percben"},
    {"IP cím", "IP", 't'},
    {"IP Port(502)", "Port", 't'},
    {"DNA", "DNA", 'n', 0, 127},
    {"DA1", "DA1", 'n', 0, 126},
    {"DA2", "DA2", 'n', 0, 255},
    {"SNA", "SNA", 'n', 0, 127},
    {"SA1", "SA1", 'n', 0, 255},
    {"SA2", "SA2", 'n', 0, 255},
    {"GCT", "GCT", 'n', 0, 127},
};

const TEditorSpec &SpecOf(const QString &caption) {
  for (const TEditorSpec &s : kEditors)
    if (caption == QString::fromUtf8(s.caption))
      return s;
  // Precondition: the caption has a row in kEditors. The compiler may assume that the loop found
  // it, so nothing is defined for one that has none.
  Q_UNREACHABLE();
}

// Pairs the text shown with the value for the field. A field without a test of its own gets the
// last line's choices, so a new list field needs its branch before that.
std::vector<TChoice> ChoicesOf(const QString &field) {
  if (field == QLatin1String("Baudrate")) {
    std::vector<TChoice> c;
    for (const char *b : {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400"})
      c.push_back({QString::fromLatin1(b), QString::fromLatin1(b).toInt()});
    return c;
  }
  if (field == QLatin1String("Parity"))
    return {{"Nincs", 0}, {"Páratlan(Odd)", 1}, {"Páros(Even)", 2}};
  if (field == QLatin1String("DataBits"))
    return {{"7", 7}, {"8", 8}};
  if (field == QLatin1String("Stopbits"))
    return {{"1", 1}, {"2", 2}};
  // The same two texts serve both orders, but here they stand for true and false, for the float
  // order below for 1 and 0.
  if (field == QLatin1String("DWordOrderLH"))
    return {{"Kisebb helyiérték a kisebb címen", true}, {"Kisebb helyiérték a nagyobb címen", false}};
  return {{"Kisebb helyiérték a kisebb címen", 1}, {"Kisebb helyiérték a nagyobb címen", 0}}; // SingleOrderLH
}

// The base addresses and block size of a manufacturer: RegOffs, MerkerOffs, InputBitOffs,
// InputRegOffs, MaxRegNo.
struct TPreset {
  const char *manufacturer;
  int regOffs, merkerOffs, inputBitOffs, inputRegOffs, maxRegNo;
};
const TPreset kPresets[] = {
    {"Delta", 4096, 2048, 1024, 0, 100}, {"Delta AS", 0, 0, 0, 0, 100}, {"Wago", 12288, 8192, 4096, 0, 125}};
// Taken for a manufacturer that kPresets does not name, an empty one included.
const TPreset kOtherManufacturer = {"", 0, 0, 0, 0, 124};

// The text of a FINS byte's label.
QString HexText(int value) {
  // Keeps the low byte and pads it to two digits: 10 gives 0x0A, 127 gives 0x7F. Only the digits
  // are put in upper case, so the prefix keeps its small x.
  return QStringLiteral("0x") + QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QStringList TSystemSerialPorts::SerialPortNames() const {
  QStringList names;
  for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
    names << info.portName();
  return names;
}

QString LocalIPv4Address() {
  // With several addresses the first in Qt's list wins, so the result can differ when the network
  // interfaces change.
  for (const QHostAddress &a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
      return a.toString();
  return QString();
}

TPlcEditForm::TPage TPlcEditForm::PageOf(int commType) {
  switch (commType) {
  case 1:
    return pgSerial;
  case 2:
  case 3:
    return pgEthernet;
  case 4:
    return pgFins;
  case 5:
    return pgPcom;
  case 6:
    return pgPcomTcp;
  default:
    return pgEmpty;
  }
}

TPlcEditForm::TPlcEditForm(TDm &dm, const ISerialPortList &ports, QWidget *parent)
    : QDialog(parent), plc(dm.DataSet(QStringLiteral("PlcT"))),
      commTypes(dm.DataSet(QStringLiteral("CommTypeT"))),
      manufacturers(dm.DataSet(QStringLiteral("ManufacturerT"))), ports(ports),
      binder(new TRowBinder(plc, this)) {
  connect(binder, &TRowBinder::Loaded, this, &TPlcEditForm::ShowKind);
  setObjectName(QStringLiteral("PlcEditForm"));
  setWindowTitle(QStringLiteral("Plc adatai"));
  auto *layout = new QVBoxLayout(this);
  auto *top = new QFormLayout;
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  binder->BindText(NameEdit, QStringLiteral("Name"));
  top->addRow(QStringLiteral("Plc neve"), NameEdit);
  CommTypeCombo = new QComboBox(this);
  CommTypeCombo->setObjectName(QStringLiteral("CommTypeCombo"));
  std::vector<TChoice> commTypeItems;
  // The items are copied out, so the combo box does not need the table afterwards. The walk leaves
  // the table at its end; a closed table gives an empty list.
  if (commTypes.Active())
    for (commTypes.First(); !commTypes.Eof(); commTypes.Next())
      commTypeItems.push_back(
          {commTypes.FieldByName("CommTypeStr").AsString(), commTypes.FieldByName("CommTypeI").AsInteger()});
  binder->BindChoice(CommTypeCombo, QStringLiteral("CommTypeI"), commTypeItems);
  top->addRow(QStringLiteral("Kommunikáció"), CommTypeCombo);
  layout->addLayout(top);

  Pages = new QStackedWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  layout->addWidget(Pages, 1);
  // The settings that the serial and the Ethernet page have in common, in the order shown.
  const QStringList serialTail{"Slave Address",
                               "Gyártó",
                               "Regiszter bázis cím",
                               "TimeOut(ms)",
                               "Idő BCDben",
                               "Idő feltöltés MW",
                               "Hiba feltöltés MW",
                               "A Plc a mester",
                               "Riasztás idő (mp)",
                               "Max.reg.szám",
                               "DWord sorrend",
                               "Mem.bit bázis cím",
                               "Inputbit bázis cím",
                               "Input reg. bázis cím",
                               "MD cím fele az MW-nek",
                               "Float sorrend",
                               "Munkanap+Hétnapja is",
                               "Idő feltöltés minden percben"};
  // The pages must be built in the order of TPage: each is inserted at its enum value, and
  // MakeEditor takes the page's number from the count of pages so far.
  BuildPage(pgEmpty, {});
  BuildPage(pgSerial, QStringList{"Soros port", "Baudrate", "Stopbits", "DataBits", "Parity"} + serialTail);
  BuildPage(pgEthernet, QStringList{"IP cím", "IP Port(502)"} + serialTail);
  BuildPage(pgFins, {"IP cím", "IP Port(502)", "TimeOut(ms)", "Riasztás idő (mp)", "DNA", "DA1", "DA2", "SNA",
                     "SA1", "SA2", "GCT"});
  BuildPage(pgPcom, {"Soros port", "Baudrate", "Parity", "DataBits", "Stopbits", "Slave Address",
                     "TimeOut(ms)", "Idő feltöltés MW", "Idő BCDben", "Hiba feltöltés MW",
                     "Riasztás idő (mp)", "DWord sorrend", "Float sorrend", "MD cím fele az MW-nek",
                     "Munkanap+Hétnapja is", "Idő feltöltés minden percben"});
  BuildPage(pgPcomTcp,
            {"IP cím", "IP Port(502)", "Slave Address", "TimeOut(ms)", "Idő feltöltés MW", "Idő BCDben",
             "Hiba feltöltés MW", "Idő feltöltés minden percben", "Riasztás idő (mp)", "DWord sorrend",
             "Float sorrend", "MD cím fele az MW-nek", "Munkanap+Hétnapja is"});

  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"));
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  layout->addLayout(OkCancelRow(okCancel));
}

void TPlcEditForm::BuildPage(TPage page, const QStringList &captions) {
  // Indexed by TPage, so a new page needs its name at the same position.
  static const char *const names[] = {"EmptyPage", "SerialPage", "EthernetPage",
                                      "FinsPage",  "PcomPage",   "PcomTcpPage"};
  auto *w = new QWidget(Pages);
  w->setObjectName(QString::fromLatin1(names[page]));
  auto *form = new QFormLayout(w);
  for (const QString &caption : captions) {
    QString field;
    QWidget *editor = MakeEditor(w, caption, field);
    // The page is part of the key because a field can have an editor on several pages: TimeOut has
    // one on each page but the empty one.
    editors[page].insert(field, editor);
    if (qobject_cast<QCheckBox *>(editor)) {
      // A check box bears its caption itself, so it takes the whole row without a label.
      form->addRow(editor);
    } else if (page == pgFins && SpecOf(caption).kind == 'n' && SpecOf(caption).max <= 0xFF) {
      // Only the header bytes: two hexadecimal digits would show a time-out of 500 ms as 0xF4.
      auto *row = new QHBoxLayout;
      auto *hex = new QLabel(w);
      hex->setObjectName(field + QStringLiteral("Hex"));
      // The field alone is enough as a key, since only the FINS page makes these labels.
      hexLabels.insert(field, hex);
      row->addWidget(editor);
      row->addWidget(hex);
      form->addRow(caption, row);
    } else {
      form->addRow(caption, editor);
    }
  }
  Pages->insertWidget(page, w);
}

// Creates the editor that the caption's spec asks for, binds it to the row and hands the field's
// name back in 'field'. Editors on pages that are not shown are bound as well.
QWidget *TPlcEditForm::MakeEditor(QWidget *page, const QString &caption, QString &field) {
  const TEditorSpec &spec = SpecOf(caption);
  field = QString::fromLatin1(spec.field);
  QWidget *editor = nullptr;
  switch (spec.kind) {
  case 't': {
    auto *e = new QLineEdit(page);
    binder->BindText(e, field);
    editor = e;
    break;
  }
  case 'n': {
    auto *e = new QLineEdit(page);
    binder->BindInteger(e, field, spec.min, spec.max);
    // Kept for done(), which checks the limits when the dialog is accepted.
    numberEdits.append(e);
    editor = e;
    break;
  }
  case 'c': {
    auto *e = new QCheckBox(caption, page);
    binder->BindCheck(e, field);
    editor = e;
    break;
  }
  case 'l': {
    auto *e = new QComboBox(page);
    binder->BindChoice(e, field, ChoicesOf(field));
    editor = e;
    break;
  }
  case 's': {
    auto *e = new QComboBox(page);
    // Editable, because the row may name a port that this computer does not have at the moment and
    // the list therefore cannot offer.
    e->setEditable(true);
    binder->BindComboText(e, field);
    serialCombos.append(e);
    editor = e;
    break;
  }
  default: { // 'm'
    auto *e = new QComboBox(page);
    binder->Quietly([&] {
      if (manufacturers.Active())
        for (manufacturers.First(); !manufacturers.Eof(); manufacturers.Next())
          e->addItem(manufacturers.Fields(0).AsString());
      // Adding the first item to an empty combo box selects it; -1 undoes that, so no manufacturer
      // seems chosen before the row is loaded.
      e->setCurrentIndex(-1);
    });
    binder->BindComboText(e, field, [this] { ManufacturerChanged(); });
    editor = e;
    break;
  }
  }
  // The page is inserted only after its editors are made, so the count equals the page's own
  // index: on the Ethernet page, index 2, the editor of IP is named IP2.
  editor->setObjectName(QString::fromLatin1(spec.field) + QString::number(Pages->count()));
  if (spec.hint)
    editor->setToolTip(QString::fromUtf8(spec.hint));
  return editor;
}

QWidget *TPlcEditForm::Editor(TPage page, const QString &field) const {
  // An unknown page gives an empty inner hash and an unknown field nullptr; neither lookup adds an
  // entry.
  return editors.value(page).value(field);
}

QLabel *TPlcEditForm::HexLabel(const QString &field) const {
  return hexLabels.value(field);
}

void TPlcEditForm::ShowKind() {
  // A closed table or a null type counts as type 0 and so shows the empty page.
  const QVariant type = plc.Active() ? plc.FieldByName("CommTypeI").AsVariant() : QVariant();
  Pages->setCurrentIndex(PageOf(type.isNull() ? 0 : type.toInt()));
  // The labels are set whichever page is shown; with a closed table they read 0x00.
  for (auto it = hexLabels.cbegin(); it != hexLabels.cend(); ++it)
    it.value()->setText(HexText(plc.Active() ? plc.FieldByName(it.key()).AsInteger() : 0));
}

// Reads the manufacturer from the row, not from the combo box, so the new name must be stored
// before this runs. The five fields are overwritten whatever they held, numbers typed by hand
// included. "Wago" gives 12288, 8192, 4096, 0 and 125; names are compared whole, so "Delta AS"
// does not get the presets of "Delta".
void TPlcEditForm::ManufacturerChanged() {
  const QString manufacturer = plc.FieldByName("Manufacturer").AsString();
  const TPreset *preset = &kOtherManufacturer;
  for (const TPreset &p : kPresets)
    if (manufacturer == QLatin1String(p.manufacturer))
      preset = &p;
  plc.FieldByName("RegOffs").SetAsInteger(preset->regOffs);
  plc.FieldByName("MerkerOffs").SetAsInteger(preset->merkerOffs);
  plc.FieldByName("InputBitOffs").SetAsInteger(preset->inputBitOffs);
  plc.FieldByName("InputRegOffs").SetAsInteger(preset->inputRegOffs);
  plc.FieldByName("MaxRegNo").SetAsInteger(preset->maxRegNo);
}

// Lists the ports anew at each showing, so one plugged in since is offered. Clearing an editable
// combo box also empties its text, so the binder's Load must follow to bring the row's port back.
void TPlcEditForm::FillSerialPorts() {
  const QStringList names = ports.SerialPortNames();
  binder->Quietly([&] {
    for (QComboBox *combo : serialCombos) {
      combo->clear();
      combo->addItems(names);
    }
  });
}

void TPlcEditForm::showEvent(QShowEvent *e) {
  FillSerialPorts();
  // An empty address is preset with this computer's own, whatever the kind of connection. It is
  // written into the row itself, hence only while that is being edited, and before Load, so that
  // the editors show it.
  if (binder->Editing() && plc.FieldByName("IP").AsString().isEmpty()) {
    const QString ip = LocalIPv4Address();
    if (!ip.isEmpty())
      plc.FieldByName("IP").SetAsString(ip);
  }
  binder->Load();
  QDialog::showEvent(e);
}

void TPlcEditForm::done(int result) {
  // The editor being typed in stores its value when the focus leaves it.
  focusNextChild();
  // Moving on and back returns the focus to the same editor, in case the dialog stays open.
  focusPreviousChild();
  if (result == QDialog::Accepted)
    for (QLineEdit *e : numberEdits) {
      // Covers the number editors of all the pages, not just the one shown. An empty editor
      // passes; a 0 as Slave Address, limited to 1 to 255, does not. Cancel skips the check, so it
      // works whatever was typed.
      if (!e->text().isEmpty() && !e->hasAcceptableInput()) {
        // The cast relies on BindInteger giving these editors a QIntValidator; another kind of
        // validator there would break it.
        const auto *v = static_cast<const QIntValidator *>(e->validator());
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Hibás érték: %1 (%2 és %3 között)")
                                 .arg(e->text())
                                 .arg(v->bottom())
                                 .arg(v->top()));
        // Returning before QDialog::done keeps the dialog open, with the focus on the editor to
        // correct.
        e->setFocus();
        return;
      }
    }
  QDialog::done(result);
}

void TPlcEditForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("plchozzáadás"));
    return;
  }
  // F1 without a Help handler also comes here, as do Enter and Escape, which QDialog turns into
  // its default button and a rejection.
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
