/*
 * Builds a cross-reference between the names in map object expressions and the objects that use
 * them, and jumps from a use to its object. The constructor runs the chain: GetVars reads the
 * controls table, GetVarListFromControls and AddToControl split each row into names, NameId and
 * AddUse store them in VarsT and ControlsT, then FillCombos offers the choices and Filter fills
 * the grid. VarId ties the two lists together, and shown ties grid rows to ControlsT. ShowUse
 * drives the host to the object and starts a timed blink.
 */
#include "FindForm.h"

#include "Abra.h"
#include "DataSet.h"
#include "Dm.h"
#include "FormPlacement.h"
#include "RaScrollBox.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace tarvindo {

namespace {

// Indexed by ControlType - 1 in Filter, so the order must follow the type numbers 1 to 8.
const char16_t *const kTypeNames[] = {u"Címke",   u"Alakzat", u"Gomb", u"Érték",
                                      u"Bárgráf", u"Kép",     u"Óra",  u"Grafikon"};

// The expression columns each object type evaluates, in the order they are searched (types 1 to 7;
// a text object reads CaptionValue too when it shows a value, ControlType2 6).
const QStringList &ColumnsOf(int type) {
  // The order within a list decides the order in which uses enter ControlsT, and the stable sort
  // in GetVars keeps it for uses with the same name and position.
  static const QList<QStringList> columns{
      {QStringLiteral("Visible"), QStringLiteral("Blink"), QStringLiteral("ColorValue")},
      {QStringLiteral("CaptionValue"), QStringLiteral("Visible"), QStringLiteral("Blink"),
       QStringLiteral("ColorValue"), QStringLiteral("Rotating"), QStringLiteral("Sebesseg"),
       QStringLiteral("Reverse"), QStringLiteral("SectorHiHi")},
      {QStringLiteral("CaptionValue"), QStringLiteral("Visible"), QStringLiteral("Blink"),
       QStringLiteral("ColorValue")},
      {QStringLiteral("CaptionValue"), QStringLiteral("Visible"), QStringLiteral("Blink"),
       QStringLiteral("ColorValue"), QStringLiteral("CaptionValueMin"), QStringLiteral("CaptionValueMax"),
       QStringLiteral("Minimum"), QStringLiteral("Maximum")},
      {QStringLiteral("CaptionValue"), QStringLiteral("Visible"), QStringLiteral("Blink"),
       QStringLiteral("ColorValue"), QStringLiteral("CaptionValueMin"), QStringLiteral("CaptionValueMax"),
       QStringLiteral("SectorLow"), QStringLiteral("SectorHi"), QStringLiteral("SectorLoLo"),
       QStringLiteral("SectorHiHi")},
      {QStringLiteral("CaptionValue"), QStringLiteral("Visible"), QStringLiteral("Blink"),
       QStringLiteral("ColorValue"), QStringLiteral("Reverse"), QStringLiteral("Rotating"),
       QStringLiteral("Rotation"), QStringLiteral("Sebesseg")},
      {QStringLiteral("CaptionValue"), QStringLiteral("Visible"), QStringLiteral("Blink"),
       QStringLiteral("ColorValue"), QStringLiteral("CaptionValueMin"), QStringLiteral("CaptionValueMax"),
       QStringLiteral("SectorLow"), QStringLiteral("SectorHi"), QStringLiteral("SectorLoLo"),
       QStringLiteral("SectorHiHi")},
  };
  static const QStringList none;
  // Type 1 reads columns[0] and type 7 columns[6]. Type 8 gets the empty list, as
  // GetVarListFromControls handles it before coming here.
  return type >= 1 && type <= 7 ? columns[type - 1] : none;
}

// The type of a ControlType text by its first character; 0 for none.
int TypeOf(const QString &controlType) {
  // Only the first character counts: "3" and "35" both give 3, "9" gives 0. An empty text becomes
  // the null character, which lies below '1' and so gives 0 too.
  const QChar c = controlType.isEmpty() ? QChar() : controlType.at(0);
  return c >= QLatin1Char('1') && c <= QLatin1Char('8') ? c.unicode() - '0' : 0;
}

} // namespace

// CustomizeWindowHint switches off the default title bar hints, so just the title and the close
// button are asked for. The order of the body matters: rows must exist before FillCombos, whose
// index changes run Filter, and GetVars must come before FillCombos, which reads VarsT.
TFindForm::TFindForm(TDm &dm, TVars &vars, IFindFormHost &host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      dm(dm), vars(vars), host(host) {
  setObjectName(QStringLiteral("FindForm"));
  setWindowTitle(QStringLiteral("Változó keresés"));
  resize(760, 420);

  VarCombo = new QComboBox(this);
  VarCombo->setObjectName(QStringLiteral("VarCombo"));
  VarCombo->setMaxVisibleItems(25);
  // A table as the popup shows both columns of the model, the name and its status; the closed
  // combo shows the name alone.
  auto *varList = new QTableView(VarCombo);
  varList->horizontalHeader()->hide();
  varList->verticalHeader()->hide();
  varList->setSelectionBehavior(QAbstractItemView::SelectRows);
  VarCombo->setView(varList);
  MapCombo = new QComboBox(this);
  MapCombo->setObjectName(QStringLiteral("MapCombo"));
  for (QComboBox *combo : {VarCombo, MapCombo}) {
    combo->installEventFilter(this);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { Filter(); });
  }

  // The six columns must stay in the order in which Filter appends its items.
  rows = new QStandardItemModel(0, 6, this);
  rows->setHorizontalHeaderLabels({QStringLiteral("Térkép oldal"), QStringLiteral("Típus"),
                                   QStringLiteral("XPoz"), QStringLiteral("YPoz"), QStringLiteral("Mező"),
                                   QStringLiteral("Kifejezés")});
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setModel(rows);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setStretchLastSection(true);
  connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { ShowUse(index.row()); });

  BlinkTimer = new QTimer(this);
  // Five seconds. The timer is not single-shot; StopBlinking is what ends it.
  BlinkTimer->setInterval(5000);
  connect(BlinkTimer, &QTimer::timeout, this, [this] { BlinkTimerTimer(); });

  auto *choices = new QFormLayout;
  choices->addRow(QStringLiteral("Változó        "), VarCombo);
  choices->addRow(QStringLiteral("Térkép oldal"), MapCombo);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  layout->addWidget(Grid, 1);

  TFormPlacement(QStringLiteral("FindForm")).Restore(this);
  GetVars();
  FillCombos();
  // Called explicitly because the grid must be filled even if setting up the combos changed no
  // index.
  Filter();
}

TFindForm::~TFindForm() {
  // BlinkTimer goes with this window, so an object still blinking would have nothing left to stop
  // it.
  StopBlinking();
}

void TFindForm::hideEvent(QHideEvent *e) {
  // Runs at every hide, including the one at the end of ShowUse, under the same key the
  // constructor restores from.
  TFormPlacement(QStringLiteral("FindForm")).Save(this);
  QWidget::hideEvent(e);
}

void TFindForm::GetVars(const QVariant &mapId) {
  TSqlQuery controls(&dm.Connection);
  if (mapId.isNull()) {
    controls.SetSql(QStringLiteral("select * from controls"));
  } else {
    controls.SetSql(QStringLiteral("select * from controls where mapid = :map"));
    controls.SetParam(QStringLiteral("map"), mapId);
  }
  controls.Open();
  for (controls.First(); !controls.Eof(); controls.Next())
    GetVarListFromControls(controls);
  // VNdx: project variables, then unknown names, then system ones, each by name; CNdx: by name,
  // then by position.
  std::stable_sort(VarsT.begin(), VarsT.end(), [](const TVarName &a, const TVarName &b) {
    // Status is compared as text: the empty string sorts before "Ismeretlen", and that before
    // "Rendszer". Changing these words can change the order of the groups. Moving entries is
    // harmless to the uses, which refer to the stored VarId and not to a position.
    return std::tie(a.Status, a.ValueName) < std::tie(b.Status, b.ValueName);
  });
  std::stable_sort(ControlsT.begin(), ControlsT.end(), [](const TVarUse &a, const TVarUse &b) {
    // The first key is the number of the name, given out in the order names were found. Uses of
    // one name therefore stand together, but the groups do not follow the alphabet.
    return std::tie(a.VarID, a.XPoz, a.YPoz) < std::tie(b.VarID, b.XPoz, b.YPoz);
  });
}

void TFindForm::GetVarListFromControls(TDataSet &controls) {
  const int type = TypeOf(controls.FieldByName("ControlType").AsString());
  if (type == 8) {
    // A chart names its first variable by ID.
    const QString id = controls.FieldByName("Alignment").AsString().trimmed();
    // An empty or non-numeric text leaves ok false, and such a chart adds neither a name nor a
    // use, just like one whose ID is unknown to vars.
    bool ok = false;
    const int varId = id.toInt(&ok);
    const TVar *v = ok ? vars.GetVarByID(varId) : nullptr;
    if (!v)
      return;
    const QString name = v->Block + QLatin1Char('.') + v->ValueName;
    TVarName entry;
    // One above the highest number in use, since after a sort the last entry need not hold it:
    // with 1, 5 and 3 present the new one is 6. The empty list is handled apart because
    // max_element would return end(), which must not be dereferenced.
    entry.VarId = VarsT.isEmpty() ? 1
                                  : std::max_element(
                                        VarsT.begin(), VarsT.end(),
                                        [](auto &a, auto &b) {
                                          return a.VarId < b.VarId;
                                        })->VarId +
                                        1;
    // Status stays empty, so the name counts as a project variable and sorts into the first group.
    entry.ValueName = name;
    VarsT << entry;
    AddUse(controls, entry.VarId, QStringLiteral("Első változó"), name);
    return;
  }
  if (type == 1 && controls.FieldByName("ControlType2").AsInteger() == 6)
    AddToControl(controls, QStringLiteral("CaptionValue"));
  for (const QString &column : ColumnsOf(type))
    AddToControl(controls, column);
}

void TFindForm::AddToControl(TDataSet &controls, const QString &column) {
  // A column the row does not have is treated like a blank one: no uses.
  TField *field = controls.FindField(column);
  const QString text = field ? field->AsString() : QString();
  if (text.trimmed().isEmpty())
    return;
  QStringList exist, unknown, system;
  host.GetVarListFromExp(text, exist, unknown, system);
  // The order matters for a name not seen before: NameId stores the status of the first list that
  // brings it.
  const std::pair<const QStringList *, QString> lists[] = {
      {&exist, QString()}, {&unknown, QStringLiteral("Ismeretlen")}, {&system, QStringLiteral("Rendszer")}};
  for (const auto &[names, status] : lists)
    for (const QString &name : *names)
      AddUse(controls, NameId(name, status), column, text);
}

// Names are compared exactly, case included. A known name keeps the status it was first stored
// with, whatever 'status' says now. The highest number is gathered in the same pass, and is
// complete when the loop ends without a match.
int TFindForm::NameId(const QString &name, const QString &status) {
  int last = 0;
  for (const TVarName &v : VarsT) {
    if (v.ValueName == name)
      return v.VarId;
    last = std::max(last, v.VarId);
  }
  VarsT << TVarName{last + 1, name, status};
  return last + 1;
}

// Copies what it needs from the row 'controls' stands on, so the use stays valid when the caller
// moves to the next row.
void TFindForm::AddUse(TDataSet &controls, int varId, const QString &column, const QString &expression) {
  TVarUse use;
  use.VarID = varId;
  use.ID = controls.FieldByName("ID").AsInteger();
  use.MapID = controls.FieldByName("MapID").AsInteger();
  use.ParentID = controls.FieldByName("ParentID").AsVariant();
  use.ControlType = TypeOf(controls.FieldByName("ControlType").AsString());
  use.FDispName = column;
  use.Expression = expression;
  use.XPoz = controls.FieldByName("XPoz").AsInteger();
  use.YPoz = controls.FieldByName("YPoz").AsInteger();
  ControlsT << use;
}

void TFindForm::FillCombos() {
  auto *names = new QStandardItemModel(0, 2, VarCombo);
  for (const TVarName &v : VarsT) {
    auto *name = new QStandardItem(v.ValueName);
    name->setData(v.VarId, Qt::UserRole);
    names->appendRow({name, new QStandardItem(v.Status)});
  }
  VarCombo->setModel(names);
  // Setting the model selects its first row by itself; -1 means no restriction, so the window
  // starts with all uses.
  VarCombo->setCurrentIndex(-1);
  MapCombo->clear();
  TDataSet &maps = dm.DataSet(QStringLiteral("MapsT"));
  if (maps.Active()) {
    QList<QPair<QString, int>> pages;
    // MapsT is shared with the rest of the program, so the row it stands on is remembered here and
    // found again after the loop. An empty table has no row to return to.
    const QVariant key = maps.IsEmpty() ? QVariant() : maps.FieldByName("ID").AsVariant();
    for (maps.First(); !maps.Eof(); maps.Next())
      pages.append({maps.FieldByName("MapName").AsString(), maps.FieldByName("ID").AsInteger()});
    if (!key.isNull())
      maps.Locate(QStringLiteral("ID"), key);
    // Pairs compare by name first and by ID for equal names.
    std::sort(pages.begin(), pages.end());
    for (const auto &[name, id] : pages)
      MapCombo->addItem(name, id);
  }
  MapCombo->setCurrentIndex(-1);
}

bool TFindForm::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete)
    if (auto *combo = qobject_cast<QComboBox *>(watched)) {
      // Clearing the index emits currentIndexChanged, which refilters the grid. The key is then
      // consumed and does not reach the combo.
      combo->setCurrentIndex(-1);
      return true;
    }
  return QWidget::eventFilter(watched, e);
}

void TFindForm::Filter() {
  const QVariant varId = VarCombo->currentIndex() < 0 ? QVariant() : VarCombo->currentData(Qt::UserRole);
  const QVariant mapId = MapCombo->currentIndex() < 0 ? QVariant() : MapCombo->currentData();
  // Grid rows and shown are cleared and filled together: row n of the grid is always
  // ControlsT[shown[n]], which ShowUse relies on.
  rows->removeRows(0, rows->rowCount());
  shown.clear();
  TDataSet &maps = dm.DataSet(QStringLiteral("MapsT"));
  for (int i = 0; i < ControlsT.size(); ++i) {
    const TVarUse &use = ControlsT[i];
    // A null choice lets everything through; with both chosen a use must match both.
    if ((!varId.isNull() && use.VarID != varId.toInt()) || (!mapId.isNull() && use.MapID != mapId.toInt()))
      continue;
    shown << i;
    const QString map =
        maps.Active() ? maps.Lookup(QStringLiteral("ID"), {use.MapID}, QStringLiteral("MapName")).toString()
                      : QString();
    const QString type = use.ControlType >= 1 && use.ControlType <= 8
                             ? QString::fromUtf16(kTypeNames[use.ControlType - 1])
                             : QString();
    rows->appendRow({new QStandardItem(map), new QStandardItem(type),
                     new QStandardItem(QString::number(use.XPoz)),
                     new QStandardItem(QString::number(use.YPoz)), new QStandardItem(use.FDispName),
                     new QStandardItem(use.Expression)});
  }
}

void TFindForm::StopBlinking() {
  // Works with nothing found as well: foundControl is a QPointer, null once the object is
  // destroyed, and qobject_cast of null gives null.
  BlinkTimer->stop();
  if (auto *abra = qobject_cast<TAbra *>(foundControl.data()))
    abra->SetBlinking(0);
}

void TFindForm::ShowUse(int row) {
  if (row < 0 || row >= shown.size())
    return;
  const TVarUse use = ControlsT[shown[row]];
  // Must come before foundControl is cleared, since StopBlinking reaches the previous object
  // through it.
  StopBlinking();
  foundControl = nullptr;
  // Each early return from here on leaves the search window open; it hides only when the object
  // was found.
  QWidget *sheet = host.FindMapPage(use.MapID);
  if (!sheet)
    return;
  host.ShowMapPage(sheet);
  host.ResizerClear();
  TRaScrollBox *box = host.PageBox(sheet);
  if (!box)
    return;
  TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
  // Moves the shared ControlsT data set to the object's row, which FindControl then reads.
  if (!controls.Active() || !controls.Locate(QStringLiteral("ID"), use.ID))
    return;
  QWidget *control = host.FindControl(box, controls);
  if (!control)
    return;
  // The stored position is brought into view with 50 pixels before it.
  QScrollBar *h = box->horizontalScrollBar();
  QScrollBar *v = box->verticalScrollBar();
  const int vBar = v->isVisible() ? v->width() : 0;
  const int hBar = h->isVisible() ? h->height() : 0;
  // With width 800, scroll value 200 and a bar 16 wide, the visible part ends at 984: XPoz 1000
  // scrolls to 950, XPoz 150 to 100, and XPoz 500 leaves the bar alone. A negative result is
  // clamped by the scroll bar to its minimum.
  if (box->width() + h->value() - vBar < use.XPoz || use.XPoz < h->value())
    h->setValue(use.XPoz - 50);
  if (box->height() + v->value() - hBar < use.YPoz || use.YPoz < v->value())
    v->setValue(use.YPoz - 50);
  host.ResizerInsertControl(control);
  foundControl = control;
  if (auto *abra = qobject_cast<TAbra *>(control))
    abra->SetBlinking(1);
  // Started for objects that cannot blink too, so that foundControl is forgotten in every case.
  BlinkTimer->start();
  hide();
}

void TFindForm::BlinkTimerTimer() {
  StopBlinking();
  foundControl = nullptr;
}

} // namespace tarvindo
