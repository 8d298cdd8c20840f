#include "EventExpForm.h"

#include "AlarmHosts.h"
#include "DialogButtons.h"
#include "Dm.h"
#include "LookupCombo.h"
#include "MessageBoxes.h"
#include "Schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

const QString kHelpKeyword = QStringLiteral("eseményfeltételekmegadása");

TTableDef MemExpTDef() {
  TTableDef def;
  def.name = QStringLiteral("MemExpT");
  using F = TFieldType;
  for (const auto &[name, type, size] :
       std::initializer_list<std::tuple<const char *, F, int>>{{"EventGroupID", F::Integer, 0},
                                                               {"ExpOn", F::Memo, 0},
                                                               {"StrOn", F::String, 250},
                                                               {"AlarmOn", F::Boolean, 0},
                                                               {"AlarmOnPhone", F::Boolean, 0},
                                                               {"AlarmOnScan", F::Integer, 0},
                                                               {"ExpOff", F::Memo, 0},
                                                               {"StrOff", F::String, 250},
                                                               {"AlarmOff", F::Boolean, 0},
                                                               {"AlarmOffPhone", F::Boolean, 0},
                                                               {"EventOff", F::Boolean, 0},
                                                               {"AlarmOffScan", F::Integer, 0},
                                                               {"MapID", F::Integer, 0},
                                                               {"ReCanAlarmMin", F::Integer, 0},
                                                               {"Inactive", F::Boolean, 0}})
    def.fields.append(TFieldDef::Make(QString::fromLatin1(name), type, size));
  return def;
}

// A spin edit of 0 to 'maximum' that can also be empty: its minimum, -1, shows as no text and
// stands for no value.
class TNullSpin : public QSpinBox {
 public:
  TNullSpin(int maximum, QWidget *parent) : QSpinBox(parent) { setRange(-1, maximum); }

 protected:
  QString textFromValue(int value) const override {
    return value < 0 ? QString() : QSpinBox::textFromValue(value);
  }
  int valueFromText(const QString &text) const override {
    return text.trimmed().isEmpty() ? -1 : QSpinBox::valueFromText(text);
  }
  QValidator::State validate(QString &input, int &pos) const override {
    return input.trimmed().isEmpty() ? QValidator::Acceptable : QSpinBox::validate(input, pos);
  }
};

QLabel *WrappedLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

} // namespace

TEventExpForm::TEventExpForm(TDm &dm, IAlarmExpressions &expressions, QWidget *parent)
    : TEventExpForm(dm, dm.DataSet(QStringLiteral("EventExpT")), expressions, parent) {}

TEventExpForm::TEventExpForm(TDm &dm, TDataSet &expT, IAlarmExpressions &expressions, QWidget *parent)
    : QDialog(parent), ExpT(expT), MemExpT(MemExpTDef()), dm(dm), expressions(expressions) {
  setObjectName(QStringLiteral("EventExpForm"));
  setWindowTitle(QStringLiteral("Esemény feltétel adatai"));
  MemExpT.SetName(QStringLiteral("MemExpT"));

  auto *fields = new QGridLayout;
  int row = 0;
  // A control under its label, across the dialog.
  const auto add = [&](QWidget *control, const QString &label) {
    if (!label.isEmpty()) {
      QLabel *l = WrappedLabel(label, this);
      l->setBuddy(control);
      fields->addWidget(l, row++, 0, 1, 2);
    }
    fields->addWidget(control, row++, 0, 1, 2);
  };
  const auto buttonEdit = [&](QLineEdit *&edit, QToolButton *&button, const char *name) {
    auto *box = new QWidget(this);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(box);
    edit->setObjectName(QLatin1String(name));
    edit->installEventFilter(this);
    button = new QToolButton(box);
    button->setObjectName(QLatin1String(name) + QStringLiteral("Btn"));
    button->setText(QStringLiteral("..."));
    h->addWidget(edit, 1);
    h->addWidget(button);
    return box;
  };
  const auto check = [this](const char *name, const QString &caption) {
    auto *c = new QCheckBox(caption, this);
    c->setObjectName(QLatin1String(name));
    return c;
  };
  const auto memo = [this](const char *name) {
    auto *m = new QPlainTextEdit(this);
    m->setObjectName(QLatin1String(name));
    m->setTabChangesFocus(true);
    m->setFixedHeight(54);
    return m;
  };
  const auto spin = [this](const char *name) {
    QSpinBox *s = new TNullSpin(1000, this);
    s->setObjectName(QLatin1String(name));
    return s;
  };

  EventGroupCombo = new QComboBox(this);
  EventGroupCombo->setObjectName(QStringLiteral("EventGroupID"));
  add(EventGroupCombo, QStringLiteral("Esemény csoport"));
  add(buttonEdit(ExpOnEdit, ExpOnBtn, "ExpOn"), QStringLiteral("Bekapcsolás feltétel"));
  StrOnMemo = memo("StrOn");
  add(StrOnMemo,
      QStringLiteral("Esemény szöveg. Kapcsos zárójelek közti kifejezés {valtozo1+valtozo2} helyett "
                     "a kifejezés értéke lesz kiírva."));
  AlarmOnCheck = check("AlarmOn", QStringLiteral("Riaszt?"));
  add(AlarmOnCheck, QString());
  AlarmOnPhoneCheck = check("AlarmOnPhone", QStringLiteral("Telefonon is riaszt?"));
  add(AlarmOnPhoneCheck, QString());
  AlarmOnScanSpin = spin("AlarmOnScan");
  add(AlarmOnScanSpin,
      QStringLiteral("Riaszt ha a bekapcsolás feltétel ennyi plc lekérdezés alatt teljesül"));
  add(buttonEdit(ExpOffEdit, ExpOffBtn, "ExpOff"),
      QStringLiteral("Kikapcsolás feltétel (ha nincs megadva, akkor a bekapcsolási feltétel negáltja lesz)"));
  StrOffMemo = memo("StrOff");
  add(StrOffMemo,
      QStringLiteral("Kikapcsoláshoz üzenet (ha nincs megadva, akkor ugyanaz mint a bekapcsoláskor)"));
  AlarmOffCheck = check("AlarmOff", QStringLiteral("Riaszt?"));
  add(AlarmOffCheck, QString());
  AlarmOffPhoneCheck = check("AlarmOffPhone", QStringLiteral("Telefonon is riaszt?"));
  add(AlarmOffPhoneCheck, QString());
  EventOffCheck = check("EventOff", QStringLiteral("A kikapcsolás esemény naplózva lesz."));
  add(EventOffCheck, QString());
  AlarmOffScanSpin = spin("AlarmOffScan");
  add(AlarmOffScanSpin, QStringLiteral("Riaszt ha a kikapcsolási feltétel ennyi scan alatt teljesül, és a "
                                       "bekapcsolási riasztás aktív."));
  MapCombo = new QComboBox(this);
  MapCombo->setObjectName(QStringLiteral("MapID"));
  MapCombo->installEventFilter(this);
  add(MapCombo, QStringLiteral("Felugró térképlap"));
  ReCanAlarmMinSpin = spin("ReCanAlarmMin");
  add(ReCanAlarmMinSpin, QStringLiteral("A Riasztás után ennyi percnek kell eltenie hogy újra riasszon. \n"
                                        "Ha nincs kitöltve, akkor ez az idő 60 perc."));
  InactiveCheck = check("Inactive", QStringLiteral("Inaktív esemény feltétel"));
  add(InactiveCheck, QString());

  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"), TEnterKey::Ok);
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addStretch(1);
  layout->addLayout(OkCancelRow(okCancel));
  resize(560, sizeHint().height());

  FillLookupCombo(*EventGroupCombo, dm.DataSet(QStringLiteral("EventGroupT")), QStringLiteral("ID"),
                  QStringLiteral("EventGroup"), false);
  FillLookupCombo(*MapCombo, dm.DataSet(QStringLiteral("MapsT")), QStringLiteral("ID"),
                  QStringLiteral("MapName"), false);
  connect(EventGroupCombo, &QComboBox::activated, this,
          [this] { SetField("EventGroupID", SelectedLookupKey(*EventGroupCombo)); });
  connect(MapCombo, &QComboBox::activated, this, [this] { SetField("MapID", SelectedLookupKey(*MapCombo)); });
  connect(ExpOnEdit, &QLineEdit::textEdited, this, [this](const QString &text) { SetField("ExpOn", text); });
  connect(ExpOffEdit, &QLineEdit::textEdited, this,
          [this](const QString &text) { SetField("ExpOff", text); });
  connect(ExpOnBtn, &QToolButton::clicked, this, &TEventExpForm::cxDBButtonEdit1PropertiesButtonClick);
  connect(ExpOffBtn, &QToolButton::clicked, this, &TEventExpForm::cxDBButtonEdit2PropertiesButtonClick);
  BindMemo(StrOnMemo, "StrOn");
  BindMemo(StrOffMemo, "StrOff");
  BindCheck(AlarmOnCheck, "AlarmOn", &TEventExpForm::cxDBCheckBox1PropertiesChange);
  BindCheck(AlarmOnPhoneCheck, "AlarmOnPhone", &TEventExpForm::cxDBCheckBox1PropertiesChange);
  BindCheck(InactiveCheck, "Inactive", &TEventExpForm::cxDBCheckBox1PropertiesChange);
  BindCheck(AlarmOffCheck, "AlarmOff", &TEventExpForm::cxDBCheckBox2PropertiesChange);
  BindCheck(EventOffCheck, "EventOff", &TEventExpForm::cxDBCheckBox2PropertiesChange);
  BindCheck(AlarmOffPhoneCheck, "AlarmOffPhone", &TEventExpForm::cxDBCheckBox2PropertiesChange);
  BindSpin(AlarmOnScanSpin, "AlarmOnScan");
  BindSpin(AlarmOffScanSpin, "AlarmOffScan");
  BindSpin(ReCanAlarmMinSpin, "ReCanAlarmMin");
}

TEventExpForm::~TEventExpForm() = default;

void TEventExpForm::BindCheck(QCheckBox *check, const char *field, void (TEventExpForm::*after)()) {
  connect(check, &QCheckBox::toggled, this, [this, field, after](bool on) {
    if (loading)
      return;
    SetField(field, on);
    (this->*after)();
  });
}

void TEventExpForm::BindSpin(QSpinBox *spin, const char *field) {
  connect(spin, &QSpinBox::valueChanged, this, [this, field](int value) {
    if (!loading)
      SetField(field, value < 0 ? QVariant() : QVariant(value));
  });
}

void TEventExpForm::BindMemo(QPlainTextEdit *memo, const char *field) {
  const int size = MemExpT.FieldByName(field).Def().StringSize();
  connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field, size] {
    if (loading)
      return;
    // The text the field can hold, so that what shows is what is stored.
    if (memo->toPlainText().size() > size) {
      loading = true;
      memo->setPlainText(memo->toPlainText().left(size));
      memo->moveCursor(QTextCursor::End);
      loading = false;
    }
    SetField(field, memo->toPlainText());
  });
}

void TEventExpForm::SetField(const char *field, const QVariant &value) {
  if (MemExpT.State() == TDataSetState::Insert)
    MemExpT.FieldByName(field).SetValue(value);
}

void TEventExpForm::showEvent(QShowEvent *e) {
  if (!shown) {
    shown = true;
    FormShow();
  }
  QDialog::showEvent(e);
}

void TEventExpForm::FormShow() {
  MemExpT.Open();
  MemExpT.EmptyTable();
  MemExpT.Append();
  MemExpT.FieldByName("AlarmOn").SetAsBoolean(false);
  MemExpT.FieldByName("AlarmOff").SetAsBoolean(false);
  MemExpT.FieldByName("EventOff").SetAsBoolean(true);
  TDataSet &groups = dm.DataSet(QStringLiteral("EventGroupT"));
  if (groups.Active() && !groups.IsEmpty())
    MemExpT.FieldByName("EventGroupID").SetValue(groups.FieldByName("ID").AsVariant());
  if ((!UjAdat || CopyAdat) && ExpT.Active() && !ExpT.IsEmpty())
    CopyRecordFields(MemExpT, ExpT);
  LoadControls();
}

void TEventExpForm::LoadControls() {
  loading = true;
  const auto text = [this](const char *f) { return MemExpT.FieldByName(f).AsString(); };
  const auto flag = [this](const char *f) { return MemExpT.FieldByName(f).AsBoolean(); };
  const auto number = [this](const char *f) {
    const TField &field = MemExpT.FieldByName(f);
    return field.IsNull() ? -1 : field.AsInteger();
  };
  SelectLookupKey(*EventGroupCombo, MemExpT.FieldByName("EventGroupID").AsVariant());
  ExpOnEdit->setText(text("ExpOn"));
  StrOnMemo->setPlainText(text("StrOn"));
  AlarmOnCheck->setChecked(flag("AlarmOn"));
  AlarmOnPhoneCheck->setChecked(flag("AlarmOnPhone"));
  AlarmOnScanSpin->setValue(number("AlarmOnScan"));
  ExpOffEdit->setText(text("ExpOff"));
  StrOffMemo->setPlainText(text("StrOff"));
  AlarmOffCheck->setChecked(flag("AlarmOff"));
  AlarmOffPhoneCheck->setChecked(flag("AlarmOffPhone"));
  EventOffCheck->setChecked(flag("EventOff"));
  AlarmOffScanSpin->setValue(number("AlarmOffScan"));
  SelectLookupKey(*MapCombo, MemExpT.FieldByName("MapID").AsVariant());
  ReCanAlarmMinSpin->setValue(number("ReCanAlarmMin"));
  InactiveCheck->setChecked(flag("Inactive"));
  loading = false;
}

void TEventExpForm::cxDBCheckBox1PropertiesChange() {
  const int count = MemExpT.FieldByName("AlarmOn").AsBoolean() ? 5 : 0;
  SetField("AlarmOnScan", count);
  loading = true;
  AlarmOnScanSpin->setValue(count);
  loading = false;
}

void TEventExpForm::cxDBCheckBox2PropertiesChange() {
  const int count = MemExpT.FieldByName("AlarmOff").AsBoolean() ? 5 : 0;
  SetField("AlarmOffScan", count);
  loading = true;
  AlarmOffScanSpin->setValue(count);
  loading = false;
}

void TEventExpForm::EditExpression(const char *field, QLineEdit *edit) {
  if (MemExpT.State() != TDataSetState::Insert)
    return;
  expressions.EditFieldExpression(MemExpT, QString::fromLatin1(field));
  loading = true;
  edit->setText(MemExpT.FieldByName(field).AsString());
  loading = false;
}

void TEventExpForm::cxDBButtonEdit1PropertiesButtonClick() {
  EditExpression("ExpOn", ExpOnEdit);
}

void TEventExpForm::cxDBButtonEdit2PropertiesButtonClick() {
  EditExpression("ExpOff", ExpOffEdit);
}

bool TEventExpForm::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::MouseButtonDblClick && watched == ExpOnEdit) {
    cxDBButtonEdit1PropertiesButtonClick();
    return true;
  }
  if (e->type() == QEvent::MouseButtonDblClick && watched == ExpOffEdit) {
    cxDBButtonEdit2PropertiesButtonClick();
    return true;
  }
  // Delete takes the popup map away.
  if (e->type() == QEvent::KeyPress && watched == MapCombo &&
      static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
    MapCombo->setCurrentIndex(-1);
    SetField("MapID", QVariant());
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TEventExpForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && FormHelp) {
    FormHelp(kHelpKeyword);
    return;
  }
  QDialog::keyPressEvent(e);
}

void TEventExpForm::done(int result) {
  if (result == QDialog::Accepted && MemExpT.State() == TDataSetState::Insert) {
    try {
      if (UjAdat)
        ExpT.Append();
      else
        ExpT.Edit();
      CopyRecordFields(ExpT, MemExpT);
      ExpT.Post();
    } catch (const EDatabaseError &e) {
      ExpT.Cancel();
      if (!dynamic_cast<const EAbort *>(&e))
        ShowMessageBox(QStringLiteral("Nem sikerült tárolni az adatot.\r\r") + e.Message());
      return;
    }
  }
  MemExpT.Cancel();
  QDialog::done(result);
}

} // namespace tarvindo
