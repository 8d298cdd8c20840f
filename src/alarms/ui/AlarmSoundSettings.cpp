#include "AlarmSoundSettings.h"

#include "DataSet.h"
#include "MessageBoxes.h"
#include "PathEdits.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace tarvindo {

namespace {

constexpr int kPathLength = 255;
constexpr int kMaxRepeat = 9999;

bool Editing(const TDataSet &t) {
  return t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert;
}

QString FileDialog(QWidget *parent, const QString &title, const QString &current) {
  QFileDialog d(parent, title, current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                QtFileFilter(TAlarmSoundSettings::SoundFilter));
  d.setFileMode(QFileDialog::ExistingFile);
  if (!current.isEmpty())
    d.selectFile(QFileInfo(current).fileName());
  return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                       : QString();
}

} // namespace

const QString TAlarmSoundSettings::SoundFilter =
    QStringLiteral("Hangok(*.wav;*.mp3;*.ogg)|*.wav;*.mp3;*.ogg|Minden fájl (*.*)|*.*");

TAlarmSoundSettings::TAlarmSoundSettings(TDataSet &settings, QWidget *parent)
    : QWidget(parent), settings(&settings) {
  setObjectName(QStringLiteral("AlarmSoundSettings"));
  GetSoundFile = [this](const QString &title, const QString &current) {
    return FileDialog(this, title, current);
  };
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);

  // One sound: its file with the chooser and the test button, its repeat count, its beep.
  const auto row = [&](int at, const char *field, const QString &caption, TDbFilenameEdit *&edit,
                       QToolButton *&chooser, QToolButton *&test, const char *testName, QSpinBox *&repeat,
                       const char *repeatField, QCheckBox *&beep, const char *beepField,
                       const QString &beepCaption) {
    const QString name = QString::fromLatin1(field);
    edit = new TDbFilenameEdit(this);
    edit->setObjectName(name);
    edit->Edit->setMaxLength(kPathLength);
    edit->SetFilter(SoundFilter);
    edit->SetDataField(name);
    edit->SetDataSource(&settings);
    chooser = edit->Button;
    chooser->setObjectName(name + QStringLiteral("Btn"));
    test = new QToolButton(this);
    test->setObjectName(QString::fromLatin1(testName));
    test->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    test->setToolTip(QStringLiteral("Lejátszás"));
    repeat = new QSpinBox(this);
    repeat->setObjectName(QString::fromLatin1(repeatField));
    repeat->setRange(0, kMaxRepeat);
    beep = new QCheckBox(beepCaption, this);
    beep->setObjectName(QString::fromLatin1(beepField));
    auto *label = new QLabel(caption, this);
    label->setBuddy(edit);
    auto *repeatLabel = new QLabel(QStringLiteral("hang ismétlés"), this);
    repeatLabel->setBuddy(repeat);
    grid->addWidget(label, at, 0);
    grid->addWidget(edit, at, 1);
    grid->addWidget(test, at, 3);
    grid->addWidget(repeatLabel, at, 4);
    grid->addWidget(repeat, at, 5);
    grid->addWidget(beep, at + 1, 1);

    edit->ChooseFile = [this, caption](const QString &current, const QString &) {
      if (!HasRow())
        return QString();
      const QString chosen = GetSoundFile(caption, current);
      if (chosen.size() > kPathLength) {
        ShowMessageBox(
            QStringLiteral("A hangfájl útvonala túl hosszú (legfeljebb %1 karakter): ").arg(kPathLength) +
            chosen);
        return QString();
      }
      return chosen;
    };
    connect(edit->Edit, &QLineEdit::textEdited, this, [this] { changed = !refreshing && HasRow(); });
    connect(edit->Edit, &QLineEdit::editingFinished, this, &TAlarmSoundSettings::Save);
    // After the edit has taken the chosen file: posted at once.
    connect(chooser, &QToolButton::clicked, this, [this] {
      changed = true;
      Save();
    });
    const QString repeatName = QString::fromLatin1(repeatField);
    connect(repeat, &QSpinBox::valueChanged, this, [this, repeatName](int value) {
      if (!refreshing)
        Set(repeatName, value);
    });
    connect(repeat, &QSpinBox::editingFinished, this, &TAlarmSoundSettings::Save);
    const QString beepName = QString::fromLatin1(beepField);
    connect(beep, &QCheckBox::clicked, this, [this, beepName](bool on) {
      Set(beepName, on);
      Save();
    });
  };
  row(0, "AlarmSound", QStringLiteral("Riasztás hang"), AlarmSound, AlarmSoundBtn, SpeedButton1,
      "SpeedButton1", AlarmSoundRepeat, "AlarmSoundRepeat", AlarmNino, "AlarmNino",
      QStringLiteral("Pc speaker nino"));
  row(2, "EventSound", QStringLiteral("Esemény hang"), EventSound, EventSoundBtn, SpeedButton2,
      "SpeedButton2", EventSoundRepeat, "EventSoundRepeat", EventBeep, "EventBeep",
      QStringLiteral("Pc speaker beep"));
  grid->setColumnStretch(1, 1);

  connect(&settings, &TDataSet::DataChanged, this, &TAlarmSoundSettings::Refresh);
  connect(&settings, &TDataSet::RowChanged, this, &TAlarmSoundSettings::Refresh);
  connect(&settings, &TDataSet::Scrolled, this, &TAlarmSoundSettings::Refresh);
  Refresh();
}

bool TAlarmSoundSettings::HasRow() const {
  return settings && settings->Active() && !settings->IsEmpty();
}

void TAlarmSoundSettings::Refresh() {
  if (refreshing)
    return;
  refreshing = true;
  const bool hasRow = HasRow();
  const auto field = [&](const char *name) -> QVariant {
    return hasRow ? settings->FieldByName(name).AsVariant() : QVariant();
  };
  // The file edits show their columns themselves.
  AlarmSoundRepeat->setValue(field("AlarmSoundRepeat").toInt());
  EventSoundRepeat->setValue(field("EventSoundRepeat").toInt());
  AlarmNino->setChecked(field("AlarmNino").toBool());
  EventBeep->setChecked(field("EventBeep").toBool());
  for (QWidget *w : std::initializer_list<QWidget *>{AlarmSound, AlarmSoundBtn, AlarmSoundRepeat, AlarmNino,
                                                     EventSound, EventSoundBtn, EventSoundRepeat, EventBeep})
    w->setEnabled(hasRow);
  refreshing = false;
}

void TAlarmSoundSettings::Set(const QString &field, const QVariant &value) {
  if (refreshing || !HasRow())
    return;
  if (!Editing(*settings))
    settings->Edit();
  settings->FieldByName(field).SetValue(value);
  changed = true;
}

void TAlarmSoundSettings::Save() {
  if (refreshing || !changed)
    return;
  changed = false;
  if (!settings || !Editing(*settings))
    return;
  try {
    settings->Post();
  } catch (const EDatabaseError &e) {
    settings->Cancel();
    Refresh();
    ShowMessageBox(QStringLiteral("A hang beállítás nem menthető. ") + e.Message());
  }
}

} // namespace tarvindo
