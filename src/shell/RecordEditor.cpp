#include "RecordEditor.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "ExceptionText.h"
#include "LookupCombo.h"
#include "PathEdits.h"
#include "Schema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <cfloat>
#include <climits>
#include <cmath>

namespace tarvindo {

namespace {

constexpr int kBtnPanelWidth = 101;
constexpr int kMemoWidth = 320;
constexpr int kLookupRows = 25;

QString WithLineBreaks(const QString &text) {
  return QString(text).replace(u'\r', u'\n');
}

// A date, time or date-and-time edit that can also hold no value: the earliest date it takes
// stands for none and shows as an empty box.
class TDbDateEdit : public QDateTimeEdit {
 public:
  enum TKind { Date, Time, DateTime };

  TDbDateEdit(TKind kind, QWidget *parent) : QDateTimeEdit(parent), kind(kind) {
    setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    setSpecialValueText(QStringLiteral(" "));
    switch (kind) {
    case Date:
      setDisplayFormat(QStringLiteral("yyyy.MM.dd."));
      setCalendarPopup(true);
      break;
    case Time:
      setDisplayFormat(QStringLiteral("HH:mm:ss"));
      break;
    case DateTime:
      setDisplayFormat(QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
      setCalendarPopup(true);
      calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
      AddCalendarButtons();
      break;
    }
    SetValue(QVariant());
  }

  // Under the drop-down calendar: clear the value, take the present moment, take today.
  void AddCalendarButtons() {
    QCalendarWidget *calendar = calendarWidget();
    auto *row = new QWidget(calendar);
    row->setObjectName(QStringLiteral("CalendarButtons"));
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(2, 2, 2, 2);
    const auto add = [&](const char *name, const QString &text, std::function<QVariant()> value) {
      auto *b = new QPushButton(text, row);
      b->setObjectName(QString::fromLatin1(name));
      b->setAutoDefault(false);
      buttons->addWidget(b);
      connect(b, &QPushButton::clicked, this, [this, calendar, value] {
        SetValue(value());
        calendar->window()->hide();
      });
    };
    add("ClearBtn", QStringLiteral("Törlés"), [] { return QVariant(); });
    add("NowBtn", QStringLiteral("Most"), [] { return QDateTime::currentDateTime(); });
    add("TodayBtn", QStringLiteral("Ma"), [] { return QDateTime(QDate::currentDate(), QTime(0, 0)); });
    if (calendar->layout())
      calendar->layout()->addWidget(row);
  }

  QVariant Value() const {
    if (dateTime() == minimumDateTime())
      return QVariant();
    if (kind == Time)
      return QDateTime(QDate(1899, 12, 30), time());
    if (kind == Date)
      return QDateTime(date(), QTime(0, 0));
    return dateTime();
  }
  void SetValue(const QVariant &v) {
    const QDateTime dt = v.toDateTime();
    if (v.isNull() || !dt.isValid())
      setDateTime(minimumDateTime());
    else if (kind == Time)
      setDateTime(QDateTime(QDate(1899, 12, 30), dt.time()));
    else
      setDateTime(dt);
  }

 protected:
  void keyPressEvent(QKeyEvent *e) override {
    if (kind != Date && e->key() == Qt::Key_Backspace) {
      SetValue(QVariant());
      return;
    }
    // Typing into an empty box starts from today (the time edit from midnight).
    if (dateTime() == minimumDateTime() && !e->text().isEmpty() && e->text().at(0).isDigit())
      setDateTime(kind == Time ? QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                               : QDateTime(QDate::currentDate(), QTime(0, 0)));
    QDateTimeEdit::keyPressEvent(e);
  }

 private:
  TKind kind;
};

QDateTime ParseDateTime(const QString &text) {
  for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy.MM.dd HH:mm:ss",
                             "yyyy.MM.dd HH:mm", "yyyy.MM.dd", "yyyy.MM.dd."}) {
    QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
    if (dt.isValid())
      return dt;
  }
  return QDateTime();
}

// The text a plain or number edit starts with: numbers with "." and up to 15 digits.
QString EditText(const TField &field) {
  if (field.IsNull())
    return QString();
  switch (field.DataType()) {
  case TFieldType::Float:
    return QString::number(field.AsFloat(), 'g', 15);
  case TFieldType::DateTime:
    return field.AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  default:
    return field.AsString();
  }
}

} // namespace

QString FieldLabel(const TFieldDef &field) {
  return field.label.isEmpty() ? field.name : field.label;
}

TTorzsEdit::TTorzsEdit(QWidget *parent, TDataSetFinder findDataSet)
    : QDialog(parent), findDataSet(std::move(findDataSet)) {
  setObjectName(QStringLiteral("TorzsEdit"));
  setModal(true);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  setFont(f);

  BtnPanel = new QFrame(this);
  BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
  BtnPanel->setFrameShape(QFrame::Box);
  BtnPanel->setFixedWidth(kBtnPanelWidth);
  const auto button = [this](const char *name, const QString &text, int y) {
    auto *b = new QPushButton(text, BtnPanel);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(4, y, 88, 29);
    b->setAutoDefault(false);
    return b;
  };
  OkBtn = button("OkBtn", QStringLiteral("Rendben"), 8);
  OkBtn->setDefault(true);
  EscBtn = button("EscBtn", QStringLiteral("Mégse"), 36);
  HelpBtn = button("HelpBtn", QStringLiteral("&Súgó"), 64);
  HelpBtn->hide();
  DBStatusLabel1 = new QLabel(BtnPanel);
  DBStatusLabel1->setObjectName(QStringLiteral("DBStatusLabel1"));
  DBStatusLabel1->setGeometry(4, 292, 88, 16);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(EscBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] {
    if (FormHelp)
      FormHelp();
  });

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel = new QScrollArea(Panel1);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setFrameShape(QFrame::NoFrame);
  content = new QWidget;
  Panel->setWidget(content);
  auto *panelLayout = new QHBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(Panel);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1, 1);
  layout->addWidget(BtnPanel);
}

TDataSet *TTorzsEdit::FindDataSet(const QString &component) const {
  return findDataSet && !component.isEmpty() ? findDataSet(component) : nullptr;
}

QWidget *TTorzsEdit::Editor(const QString &fieldName) const {
  return content->findChild<QWidget *>(SanitizeIdentifier(fieldName), Qt::FindDirectChildrenOnly);
}

QLabel *TTorzsEdit::Label(const QString &caption) const {
  for (QLabel *l : content->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
    if (l->text() == caption)
      return l;
  return nullptr;
}

void TTorzsEdit::SetTabTable(TDataSet *table) {
  if (!table || table == FTabTable)
    return;
  FTabTable = table;
  qDeleteAll(content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
  editors.clear();
  ControlLeft = 112;
  ControlTop = 8;
  ControlWidth = 0;
  LabelLeft = 8;
  LabelWidth = 100;
  FirstControl = nullptr;
  MezokSzama = 0;
  // A dataset the finder does not know gets no lookup choosers.
  const bool ownSource = FindDataSet(table->Name()) != nullptr;
  for (int i = 0; i < table->FieldCount(); ++i) {
    const TFieldDef &def = table->Fields(i).Def();
    // The database numbers the auto-increment keys; a blob has no text to edit.
    if (!def.IsData() || !def.visible || def.type == TFieldType::AutoInc || def.type == TFieldType::Blob)
      continue;
    LabelTop = ControlTop + 2;
    QLabel *label = NewLabel(def);
    QWidget *editor = nullptr;
    bool named = true;
    if (!def.lookupDataSet.isEmpty() && ownSource) {
      TDataSet *lookup = FindDataSet(def.lookupDataSet);
      editor = lookup && lookup->Active() ? NewCxCombo(def, *lookup) : NewDbEdit(def);
    } else if (def.lookupKeyFields == QLatin1String("FileName")) {
      editor = NewFileNameEdit(def);
    } else if (def.lookupKeyFields == QLatin1String("Directory")) {
      editor = NewDirectoryEdit(def);
    } else {
      switch (def.type) {
      case TFieldType::Integer:
        if (def.tag == 0)
          editor = NewSpinEdit(def);
        else if (def.tag == 2)
          editor = NewColorCombo(def);
        else {
          editor = NewDbEdit(def);
          named = false;
        }
        break;
      case TFieldType::Boolean:
        editor = NewDbCheck(def);
        label->hide();
        break;
      case TFieldType::Float:
        editor = NewCalcEdit(def);
        break;
      case TFieldType::DateTime:
        editor = def.tag == 1 ? NewDbDateTime(def) : def.tag == 2 ? NewDbTime(def) : NewDbDate(def);
        break;
      case TFieldType::Memo:
      case TFieldType::WideMemo:
        editor = NewDbMemo(def);
        break;
      default:
        editor = NewDbEdit(def);
        break;
      }
    }
    if (named) {
      label->setBuddy(editor);
      editor->setObjectName(SanitizeIdentifier(def.name));
    }
    editors.insert(i, editor);
    ++MezokSzama;
  }
  content->resize(ControlLeft + ControlWidth + 8, ControlTop);
  const int width = kBtnPanelWidth + ControlWidth + 150;
  const int height = qMax(ControlTop + 10, HelpBtn->geometry().bottom() + 1 + 10);
  resize(width, height);
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
  }
}

QLabel *TTorzsEdit::NewLabel(const TFieldDef &field) {
  auto *label = new QLabel(FieldLabel(field), content);
  label->setAlignment(Qt::AlignRight | Qt::AlignTop);
  label->setGeometry(LabelLeft, LabelTop, LabelWidth, label->sizeHint().height());
  return label;
}

QWidget *TTorzsEdit::Place(QWidget *editor, int width, bool first) {
  const int height = editor->height() > 0 && editor->testAttribute(Qt::WA_Resized)
                         ? editor->height()
                         : editor->sizeHint().height();
  editor->setGeometry(ControlLeft, ControlTop, width, height);
  ControlTop += height + 4;
  ControlWidth = qMax(ControlWidth, width);
  if (first && MezokSzama == 0)
    FirstControl = editor;
  return editor;
}

QWidget *TTorzsEdit::NewDbEdit(const TFieldDef &field) {
  if (field.IsString() && field.size > 40)
    return NewDbMemo(field);
  auto *edit = new QLineEdit(content);
  if (field.IsString())
    edit->setMaxLength(field.StringSize());
  return Place(edit, field.DisplayWidth() * 8, true);
}

QWidget *TTorzsEdit::NewDbMemo(const TFieldDef &field) {
  auto *memo = new QPlainTextEdit(content);
  memo->setTabChangesFocus(true);
  const int lines = field.size == 0 ? 5 : qMin(field.size / 40 + 1, 4);
  memo->resize(kMemoWidth, 18 * lines);
  Place(memo, kMemoWidth, true);
  ControlWidth = qMax(ControlWidth, kMemoWidth);
  return memo;
}

QWidget *TTorzsEdit::NewDbCheck(const TFieldDef &field) {
  auto *box = new QCheckBox(FieldLabel(field), content);
  return Place(box, box->sizeHint().width() * 2, true);
}

QWidget *TTorzsEdit::NewDbDate(const TFieldDef &) {
  auto *edit = new TDbDateEdit(TDbDateEdit::Date, content);
  return Place(edit, edit->sizeHint().width(), true);
}

QWidget *TTorzsEdit::NewDbTime(const TFieldDef &) {
  auto *edit = new TDbDateEdit(TDbDateEdit::Time, content);
  return Place(edit, edit->sizeHint().width(), true);
}

QWidget *TTorzsEdit::NewDbDateTime(const TFieldDef &) {
  auto *edit = new TDbDateEdit(TDbDateEdit::DateTime, content);
  return Place(edit, edit->sizeHint().width() + 12, true);
}

QWidget *TTorzsEdit::NewSpinEdit(const TFieldDef &field) {
  auto *edit = new TNumberEdit(content);
  edit->SetLimits(INT_MIN, INT_MAX);
  edit->SetDisplayFormat(QStringLiteral("#0"));
  edit->SetSpinButtons(true);
  return Place(edit, field.DisplayWidth() * 8, true);
}

QWidget *TTorzsEdit::NewCalcEdit(const TFieldDef &field) {
  auto *edit = new TNumberEdit(content);
  edit->SetLimits(-DBL_MAX, DBL_MAX);
  return Place(edit, field.DisplayWidth() * 8, true);
}

QWidget *TTorzsEdit::NewCxCombo(const TFieldDef &field, TDataSet &lookup) {
  auto *combo = new QComboBox(content);
  const QString listField = field.lookupResultField.section(QLatin1Char(';'), 0, 0);
  FillLookupCombo(*combo, lookup, field.lookupKeyFields, listField, true);
  combo->setMaxVisibleItems(kLookupRows);
  // The drop-down as wide as its widest row.
  combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
  int chars = field.size > 0 ? field.size : 10;
  if (const TFieldDef *shown = lookup.TableDef().Find(listField))
    chars += shown->DisplayWidth();
  return Place(combo, 8 * chars, false);
}

QWidget *TTorzsEdit::NewColorCombo(const TFieldDef &field) {
  auto *combo = new TColorCombo(content);
  combo->ListX11Names();
  combo->setMaxVisibleItems(kLookupRows);
  return Place(combo, field.DisplayWidth() * 8, true);
}

QWidget *TTorzsEdit::NewFileNameEdit(const TFieldDef &field) {
  auto *edit = new TDbFilenameEdit(content);
  edit->SetFilter(field.lookupResultField);
  edit->SetDataField(field.name);
  edit->SetDataSource(FTabTable);
  return Place(edit, field.DisplayWidth() * 8, false);
}

QWidget *TTorzsEdit::NewDirectoryEdit(const TFieldDef &field) {
  auto *edit = new TDbDirectoryEdit(content);
  edit->SetDataField(field.name);
  edit->SetDataSource(FTabTable);
  return Place(edit, field.DisplayWidth() * 8, false);
}

void TTorzsEdit::FormShow() {
  if (TablaName.isEmpty()) {
    TablaName = FTabTable->Name();
    TablaName.chop(1);
  }
  if (UjAdat) {
    FTabTable->Append();
    setWindowTitle(QStringLiteral("Új ") + TablaName + QStringLiteral(" adat"));
  } else {
    FTabTable->Edit();
    setWindowTitle(QStringLiteral("Egy ") + TablaName + QStringLiteral(" adat"));
  }
  LoadEditors();
  connect(FTabTable, &TDataSet::StateChanged, this, &TTorzsEdit::ShowState);
  ShowState();
}

void TTorzsEdit::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  if (shown)
    return;
  shown = true;
  if (FirstControl)
    FirstControl->setFocus();
}

void TTorzsEdit::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1) {
    if (FormHelp)
      FormHelp();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TTorzsEdit::ShowState() {
  switch (FTabTable ? FTabTable->State() : TDataSetState::Inactive) {
  case TDataSetState::Browse:
    DBStatusLabel1->setText(QStringLiteral("Böngészés"));
    break;
  case TDataSetState::Edit:
    DBStatusLabel1->setText(QStringLiteral("Szerkesztés"));
    break;
  case TDataSetState::Insert:
    DBStatusLabel1->setText(QStringLiteral("Beszúrás"));
    break;
  default:
    DBStatusLabel1->clear();
    break;
  }
}

void TTorzsEdit::LoadEditors() {
  for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
    const TField &field = FTabTable->Fields(it.key());
    QWidget *w = it.value();
    if (qobject_cast<TDbPathEdit *>(w))
      continue; // linked to the row itself
    if (auto *colour = qobject_cast<TColorCombo *>(w))
      colour->SetColorValue(field.AsVariant());
    else if (auto *combo = qobject_cast<QComboBox *>(w))
      SelectLookupKey(*combo, field.AsVariant());
    else if (auto *check = qobject_cast<QCheckBox *>(w))
      check->setChecked(field.AsBoolean());
    else if (auto *date = dynamic_cast<TDbDateEdit *>(w))
      date->SetValue(field.AsVariant());
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
      memo->setPlainText(field.AsString());
    else if (auto *number = qobject_cast<TNumberEdit *>(w))
      number->SetValue(field.AsVariant());
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
      edit->setText(EditText(field));
  }
}

bool TTorzsEdit::StoreEditors() {
  for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
    TField &field = FTabTable->Fields(it.key());
    const TFieldDef &def = field.Def();
    QWidget *w = it.value();
    if (qobject_cast<TDbPathEdit *>(w))
      continue;
    if (auto *colour = qobject_cast<TColorCombo *>(w)) {
      field.SetValue(colour->ColorValue());
      continue;
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
      field.SetValue(SelectedLookupKey(*combo));
      continue;
    }
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
      field.SetAsBoolean(check->isChecked());
      continue;
    }
    if (auto *date = dynamic_cast<TDbDateEdit *>(w)) {
      field.SetValue(date->Value());
      continue;
    }
    const auto *memo = qobject_cast<QPlainTextEdit *>(w);
    const QString text = memo ? memo->toPlainText() : qobject_cast<QLineEdit *>(w)->text();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
      field.Clear();
      continue;
    }
    bool ok = true;
    switch (def.type) {
    case TFieldType::Integer: {
      const double v =
          QLocale::c().toDouble(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
      ok = ok && v == std::floor(v) && v >= INT_MIN && v <= INT_MAX;
      if (ok)
        field.SetAsInteger(int(v));
      break;
    }
    case TFieldType::Float: {
      const double v =
          QLocale::c().toDouble(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
      if (ok)
        field.SetAsFloat(v);
      break;
    }
    case TFieldType::DateTime: {
      const QDateTime v = ParseDateTime(trimmed);
      ok = v.isValid();
      if (ok)
        field.SetAsDateTime(v);
      break;
    }
    default:
      // A string field's memo holds no more than the field.
      ok = !def.IsString() || text.size() <= def.StringSize();
      if (ok)
        field.SetAsString(text);
      break;
    }
    if (!ok) {
      QMessageBox::warning(this, windowTitle(),
                           FieldLabel(def) + QStringLiteral("\nNem érvényes érték: ") + trimmed);
      w->setFocus();
      return false;
    }
  }
  return true;
}

void TTorzsEdit::done(int result) {
  if (!FTabTable) {
    QDialog::done(result);
    return;
  }
  if (result != QDialog::Accepted) {
    if (FTabTable->State() == TDataSetState::Edit || FTabTable->State() == TDataSetState::Insert)
      FTabTable->Cancel();
    QDialog::done(result);
    return;
  }
  // The editor that has the focus hands its text over as it loses it.
  OkBtn->setFocus();
  if (!StoreEditors())
    return;
  for (int i = 0; i < FTabTable->FieldCount(); ++i) {
    TField &field = FTabTable->Fields(i);
    const TFieldDef &def = field.Def();
    if (!def.required || def.type == TFieldType::AutoInc || !field.AsString().trimmed().isEmpty())
      continue;
    QMessageBox::warning(this, windowTitle(),
                         FieldLabel(def) + QStringLiteral("\nNem adott meg egy szükséges adatot!"));
    if (QWidget *editor = Editor(def.name))
      editor->setFocus();
    return;
  }
  try {
    FTabTable->Post();
  } catch (...) {
    QMessageBox::warning(
        this, windowTitle(),
        WithLineBreaks(QStringLiteral("Nem sikerült tárolni az adatot.\r\r") + CurrentExceptionText()));
    if (FTabTable->State() == TDataSetState::Browse)
      FTabTable->Edit();
    return;
  }
  QDialog::done(result);
}

// --- TRecordEditor ------------------------------------------------------------------------------------

bool TRecordEditor::Run(TDataSet &dataSet, bool ujAdat) {
  const QWidget *opener = QApplication::activeWindow();
  const QString keyword = opener ? opener->property(HelpKeywordProperty).toString() : QString();
  TTorzsEdit editor(parent, findDataSet);
  if (help)
    editor.FormHelp = [this, keyword] { help(keyword); };
  editor.UjAdat = ujAdat;
  editor.SetTabTable(&dataSet);
  editor.FormShow();
  return editor.exec() == QDialog::Accepted;
}

bool TRecordEditor::TorzsNewRecord(TDataSet &dataSet) {
  return Run(dataSet, true);
}

bool TRecordEditor::TorzsModRecord(TDataSet &dataSet) {
  return Run(dataSet, false);
}

bool TRecordEditor::TorzsDelRecord(TDataSet &dataSet) {
  QString question = QStringLiteral("Biztos benne?\rTényleg törölni akarja?\r\r");
  int listed = 0;
  for (int i = 0; i < dataSet.FieldCount() && listed < 6 && question.size() <= 512; ++i) {
    TField &field = dataSet.Fields(i);
    if (!field.Def().visible)
      continue;
    QString value = field.DisplayText();
    if (value.isEmpty())
      continue;
    const TFieldDef &def = field.Def();
    TDataSet *source = def.IsData() && !def.lookupDataSet.isEmpty() && findDataSet
                           ? findDataSet(def.lookupDataSet)
                           : nullptr;
    if (source && source->Active()) {
      try {
        const QVariant shown =
            source->Lookup(def.lookupKeyFields, {field.AsVariant()}, def.lookupResultField);
        if (!shown.isNull())
          value = shown.toString();
      } catch (const EDatabaseError &) {
        // a lookup that fails leaves the field's own text
      }
    }
    question += FieldLabel(def) + QStringLiteral(": ") + value + QStringLiteral("\r");
    ++listed;
  }
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Record törlés!"), WithLineBreaks(question),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::No);
  if (box.exec() != QMessageBox::Yes)
    return false;
  TField *rontott = dataSet.FindField("Rontott");
  if (!rontott) {
    dataSet.Delete();
    return true;
  }
  // A void row stays, marked ("T" in a text column); the dataset comes back on its neighbour.
  dataSet.Edit();
  if (rontott->Def().IsString())
    rontott->SetAsString(QStringLiteral("T"));
  else
    rontott->SetAsBoolean(true);
  dataSet.Post();
  const int recNo = dataSet.RecNo();
  dataSet.Next();
  if (dataSet.RecNo() == recNo)
    dataSet.Prior();
  const QString keyName = dataSet.Fields(0).FieldName();
  const QVariant key = dataSet.Fields(0).AsVariant();
  dataSet.Close();
  dataSet.Open();
  dataSet.Locate(keyName, key);
  return true;
}

} // namespace tarvindo
