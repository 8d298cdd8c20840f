/*
 * Builds the settings page with the grid of event groups beside the filtered grid of event
 * conditions, and carries out its buttons. Both grids work directly on the tables of the data
 * module, and the handlers act on the current row of the same tables, so no selection is passed
 * between them. Conditions are created, changed and copied in TEventExpForm; deletions and all
 * changes to groups made by button go to the record editor. Each handler runs its work inside
 * Guarded.
 */
#include "EventSettings.h"

#include "Dm.h"
#include "EventExpForm.h"
#include "EventTables.h"
#include "ExceptionText.h"
#include "FilterGrid.h"
#include "MessageBoxes.h"
#include "RecordEditing.h"
#include "SettingsGrid.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

namespace tarvindo {

namespace {

// The parent is also the context of the connection, so the action is no longer called once the
// parent is gone. The actions capture the page, which owns that parent through the scroll area.
void Button(QWidget *parent, const char *name, const QString &caption, QHBoxLayout *row,
            std::function<void()> action) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  QObject::connect(b, &QPushButton::clicked, parent, std::move(action));
  row->addWidget(b);
}

} // namespace

TEventSettings::TEventSettings(TDm &dm, IRecordEditor &editor, IAlarmExpressions &expressions,
                               QWidget *parent)
    : QScrollArea(parent), dm(dm), editor(editor), expressions(expressions) {
  setObjectName(QStringLiteral("EventSettings"));
  // A window smaller than the page scrolls it.
  auto *content = new QWidget(this);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  // The group table serves three times: as the rows of the left grid, as the source of the names
  // shown for EventGroupID and as the choices of its delegate.
  TDataSet &groupT = dm.DataSet(QStringLiteral("EventGroupT"));
  TDataSet &mapsT = dm.DataSet(QStringLiteral("MapsT"));
  auto *groups = new TSettingsGridModel(&groupT, this);
  groups->SetColumns({QStringLiteral("EventGroup")});
  EventGroupView = NewSettingsGrid(content, "EventGroupView", groups);

  auto *conditions = new TSettingsGridModel(&dm.DataSet(QStringLiteral("EventExpT")), this);
  // The order here is the order in the grid. The delegates below find their column through indexOf
  // on this list, so a name can be moved without changing a number.
  const QStringList columns{
      QStringLiteral("Inactive"),     QStringLiteral("EventGroupID"),  QStringLiteral("StrOn"),
      QStringLiteral("StrOff"),       QStringLiteral("AlarmOn"),       QStringLiteral("AlarmOnPhone"),
      QStringLiteral("AlarmOff"),     QStringLiteral("AlarmOffPhone"), QStringLiteral("AlarmOnScan"),
      QStringLiteral("AlarmOffScan"), QStringLiteral("ExpOn"),         QStringLiteral("ExpOff"),
      QStringLiteral("EventOff"),     QStringLiteral("MapID")};
  conditions->SetColumns(columns);
  // The texts and the scan counts are changed in the dialog only.
  QStringList editable = columns;
  for (const char *readOnly : {"StrOn", "StrOff", "AlarmOnScan", "AlarmOffScan"})
    editable.removeAll(QString::fromLatin1(readOnly));
  conditions->SetEditable(editable);
  // The condition stores only the IDs; the lookup puts the group's or the map's name in their
  // place on display.
  conditions->SetDisplayLookup(QStringLiteral("EventGroupID"), &groupT, QStringLiteral("ID"),
                               QStringLiteral("EventGroup"));
  conditions->SetDisplayLookup(QStringLiteral("MapID"), &mapsT, QStringLiteral("ID"),
                               QStringLiteral("MapName"));
  EventSetGrid = new TFilterGrid(conditions, QStringLiteral("Kattints ide a szűréshez"), content);
  EventSetGrid->setObjectName(QStringLiteral("EventSetGrid"));
  EventSetView = EventSetGrid->View;
  EventSetView->setObjectName(QStringLiteral("EventSetView"));
  SetUpSettingsGrid(EventSetView, conditions, EventSetGrid->Filter);
  EventSetView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  EventSetView->setWordWrap(true);
  // The display lookup above only affects what is read; this delegate provides the editing of the
  // same column, using the same key and name fields.
  EventSetView->setItemDelegateForColumn(
      int(columns.indexOf(QStringLiteral("EventGroupID"))),
      new TLookupDelegate(groupT, QStringLiteral("ID"), QStringLiteral("EventGroup"), false, EventSetView));
  EventSetView->setItemDelegateForColumn(
      int(columns.indexOf(QStringLiteral("MapID"))),
      new TLookupDelegate(mapsT, QStringLiteral("ID"), QStringLiteral("MapName"), true, EventSetView));
  for (const char *memo : {"ExpOn", "ExpOff"})
    EventSetView->setItemDelegateForColumn(int(columns.indexOf(QString::fromLatin1(memo))),
                                           new TMemoDelegate(EventSetView));
  FilterNote = new QLabel(QStringLiteral("A szűrőben % jelek közé kell írni a szöveget. %x% az összes olyan "
                                         "értéket kiadja amiben az x szerepel."),
                          content);
  FilterNote->setObjectName(QStringLiteral("FilterNote"));
  FilterNote->setWordWrap(true);

  auto *groupButtons = new QHBoxLayout;
  Button(content, "NewEventBtn", QStringLiteral("Új csoport"), groupButtons, [this] { NewEventBtnClick(); });
  Button(content, "ModEventBtn", QStringLiteral("Módosít"), groupButtons, [this] { ModEventBtnClick(); });
  Button(content, "DelEventBtn", QStringLiteral("Töröl"), groupButtons, [this] { DelEventBtnClick(); });
  groupButtons->addStretch(1);
  auto *conditionButtons = new QHBoxLayout;
  Button(content, "NewEventExpBtn", QStringLiteral("Új esemény feltétel"), conditionButtons,
         [this] { NewEventExpBtnClick(); });
  Button(content, "ModEventExpBtn", QStringLiteral("Módosít"), conditionButtons,
         [this] { ModEventExpBtnClick(); });
  Button(content, "CopyEventExpBtn", QStringLiteral("Másol"), conditionButtons,
         [this] { CopyEventExpBtnClick(); });
  Button(content, "DelEventExpBtn", QStringLiteral("Töröl"), conditionButtons,
         [this] { DelEventExpBtnClick(); });
  conditionButtons->addStretch(1);

  auto *layout = new QGridLayout(content);
  layout->addWidget(new QLabel(QStringLiteral("Esemény csoportok"), content), 0, 0);
  layout->addWidget(EventGroupView, 1, 0);
  layout->addLayout(groupButtons, 2, 0);
  layout->addWidget(new QLabel(QStringLiteral("Esemény feltételek"), content), 0, 1);
  layout->addWidget(EventSetGrid, 1, 1);
  layout->addLayout(conditionButtons, 2, 1);
  layout->addWidget(FilterNote, 3, 1);
  layout->setColumnStretch(1, 3);
  layout->setColumnStretch(0, 1);
  setWidget(content);

  // The member hides the free function of the same name, hence the qualified call. Being a
  // std::function, it can be replaced after construction, and DelEventBtnClick then asks through
  // the replacement.
  AskYesNo = [this](const QString &text) {
    return tarvindo::AskYesNo(this, QGuiApplication::applicationDisplayName(), text);
  };
}

// Serves the new, change and copy buttons. The flags are set before exec() because the form reads
// them when it is first shown. The form writes the condition itself on closing with "OKÉ", so the
// result of exec() is not needed here.
void TEventSettings::ShowEventExpForm(bool ujAdat, bool copyAdat) {
  Guarded([&] {
    TDataSet &exp = dm.DataSet(QStringLiteral("EventExpT"));
    // A plain new condition needs only an open table, while changing and copying also need a
    // current row. On an empty table (true, false) goes on, but (false, false) and (true, true)
    // return without opening the dialog.
    if (!exp.Active() || ((!ujAdat || copyAdat) && exp.IsEmpty()))
      return;
    TEventExpForm form(dm, expressions, this);
    form.UjAdat = ujAdat;
    form.CopyAdat = copyAdat;
    form.FormHelp = FormHelp;
    form.exec();
  });
}

void TEventSettings::NewEventExpBtnClick() {
  ShowEventExpForm(true, false);
}
void TEventSettings::ModEventExpBtnClick() {
  ShowEventExpForm(false, false);
}
void TEventSettings::CopyEventExpBtnClick() {
  ShowEventExpForm(true, true);
}
void TEventSettings::DelEventExpBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("EventExpT"));
    if (!t.IsEmpty())
      editor.TorzsDelRecord(t);
  });
}

// No test for an empty table, unlike the two handlers below: a new group needs no current row.
void TEventSettings::NewEventBtnClick() {
  Guarded([this] { editor.TorzsNewRecord(dm.DataSet(QStringLiteral("EventGroupT"))); });
}
void TEventSettings::ModEventBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("EventGroupT"));
    if (!t.IsEmpty())
      editor.TorzsModRecord(t);
  });
}

// The order matters: the event lists are searched first, the question follows only if they hold
// events of the group, and the record editor is called last. Each early return leaves the group as
// it was.
void TEventSettings::DelEventBtnClick() {
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("EventGroupT"));
    if (t.IsEmpty())
      return;
    bool hasEvents = false;
    try {
      // The database error is handled here, not left to Guarded, so that the message can say why
      // the group was not deleted.
      hasEvents = EventGroupHasEvents(dm, t.FieldByName("ID").AsInteger());
    } catch (const EDatabaseError &e) {
      // Without the event lists nobody can tell what the group leaves behind: it stays.
      ShowMessageBox(
          QStringLiteral("Az eseménycsoport eseményei nem ellenőrizhetők, a csoport nem törölhető.\r") +
          e.Message());
      return;
    }
    // The && keeps the question from being asked for a group without events; such a group goes
    // straight to the record editor.
    if (hasEvents && !AskYesNo(QStringLiteral("Ehhez az eseménycsoporthoz tartoznak események az esemény "
                                              "listákban. Mégis törölni akarja?")))
      return;
    editor.TorzsDelRecord(t);
  });
}

} // namespace tarvindo
