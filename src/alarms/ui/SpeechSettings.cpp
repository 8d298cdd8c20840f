#include "SpeechSettings.h"

#include "DataSet.h"
#include "MessageBoxes.h"
#include "SpVoice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace tarvindo {

namespace {

constexpr int kVolumeStep = 5;

bool Editing(const TDataSet &t) {
  return t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert;
}

} // namespace

TSpeechSettings::TSpeechSettings(TDataSet &settings, TSpVoice *voice, QWidget *parent)
    : QWidget(parent), settings(&settings) {
  setObjectName(QStringLiteral("SpeechSettings"));
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  auto *engineLabel = new QLabel(QStringLiteral("Hang engine"), this);
  engineLabel->setBuddy(ComboBox1);
  grid->addWidget(engineLabel, 0, 0);
  grid->addWidget(ComboBox1, 0, 1);
  SpeechTestBtn = new QPushButton(QStringLiteral("Beszéd teszt"), this);
  SpeechTestBtn->setObjectName(QStringLiteral("SpeechTestBtn"));
  grid->addWidget(SpeechTestBtn, 0, 2);

  const auto bar = [&](int row, const char *name, const QString &caption, int low, int high, int step,
                       const char *field) {
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(low, high);
    slider->setSingleStep(step);
    slider->setPageStep(step);
    slider->setTickInterval(step);
    slider->setTickPosition(QSlider::TicksBelow);
    auto *label = new QLabel(caption, this);
    label->setBuddy(slider);
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1, 1, 2);
    connect(slider, &QSlider::valueChanged, this, [this, slider, step, field](int value) {
      if (refreshing)
        return;
      // A drag stops anywhere: the value goes to the scale's nearest step.
      const int snapped = slider->minimum() + (value - slider->minimum() + step / 2) / step * step;
      if (snapped != value) {
        slider->setValue(snapped);
        return;
      }
      if (!Store(field, value))
        Refresh();
    });
    return slider;
  };
  Hangero = bar(1, "Hangero", QStringLiteral("Hangerő"), 20, 100, kVolumeStep, "SpeechVolume");
  Hangmagassag = bar(2, "Hangmagassag", QStringLiteral("Hangmagasság"), -10, 10, 1, "SpeechPitch");
  Sebesseg = bar(3, "Sebesseg", QStringLiteral("Sebesség"), -10, 10, 1, "SpeechSpeed");
  grid->setColumnStretch(1, 1);

  connect(ComboBox1, &QComboBox::activated, this, &TSpeechSettings::ComboBox1Click);
  connect(SpeechTestBtn, &QPushButton::clicked, this, [this] {
    if (SpeechTest)
      SpeechTest();
  });
  connect(&settings, &TDataSet::DataChanged, this, &TSpeechSettings::Refresh);
  connect(&settings, &TDataSet::RowChanged, this, &TSpeechSettings::Refresh);
  connect(&settings, &TDataSet::Scrolled, this, &TSpeechSettings::Refresh);
  SetVoice(voice);
}

void TSpeechSettings::SetVoice(TSpVoice *v) {
  if (voice)
    disconnect(voice, nullptr, this, nullptr);
  voice = v;
  if (voice)
    connect(voice, &TSpVoice::VoicesChanged, this, &TSpeechSettings::FillVoices);
  Refresh();
}

bool TSpeechSettings::HasRow() const {
  return settings && settings->Active() && !settings->IsEmpty();
}

void TSpeechSettings::FillVoices() {
  const bool was = refreshing;
  refreshing = true;
  const QStringList voices = voice ? voice->Voices() : QStringList();
  QStringList shown;
  for (int i = 0; i < ComboBox1->count(); ++i)
    shown << ComboBox1->itemText(i);
  if (shown != voices) {
    ComboBox1->clear();
    ComboBox1->addItems(voices);
  }
  ComboBox1->setCurrentIndex(voice ? int(voices.indexOf(voice->Voice())) : -1);
  refreshing = was;
}

void TSpeechSettings::Refresh() {
  if (refreshing)
    return;
  refreshing = true;
  const bool hasRow = HasRow();
  const auto field = [&](const char *name, int fallback) {
    if (!hasRow || settings->FieldByName(name).IsNull())
      return fallback;
    return settings->FieldByName(name).AsInteger();
  };
  Hangero->setValue(field("SpeechVolume", 78));
  Hangmagassag->setValue(field("SpeechPitch", -6));
  Sebesseg->setValue(field("SpeechSpeed", -7));
  for (QWidget *w : std::initializer_list<QWidget *>{ComboBox1, Hangero, Hangmagassag, Sebesseg})
    w->setEnabled(hasRow);
  FillVoices();
  refreshing = false;
}

void TSpeechSettings::ComboBox1Click() {
  if (refreshing || ComboBox1->currentIndex() < 0)
    return;
  if (!Store("SpeechEngine", ComboBox1->currentText())) {
    FillVoices();
    return;
  }
  if (CreateSpeechEngine)
    CreateSpeechEngine();
  if (SpeechTest)
    SpeechTest();
}

bool TSpeechSettings::Store(const char *field, const QVariant &value) {
  if (!HasRow())
    return false;
  try {
    if (!Editing(*settings))
      settings->Edit();
    settings->FieldByName(field).SetValue(value);
    settings->Post();
    return true;
  } catch (const EDatabaseError &e) {
    settings->Cancel();
    ShowMessageBox(QStringLiteral("A beszéd beállítás nem menthető. ") + e.Message());
    return false;
  }
}

} // namespace tarvindo
