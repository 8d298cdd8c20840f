// The editors of one colour schema, its sample objects and its help text: the settings tab
// "Színek" and the dialog "Színséma adatai" both show them over the current ColorSchemaT row.
#pragma once

#include <QWidget>

#include <array>

class QGridLayout;
class QLabel;
class QPlainTextEdit;

namespace tarvindo {

class TBarGraph;
class TBlinkBtn;
class TBlinkGauge;
class TBlinkShape;
class TBlinkText;
class TColorCombo;
class TColorSchemaList;
class TCso;
class TDataSet;
class TLed;
class TNumberEdit;
class TRowBinder;

class TColorSchemaEditor : public QWidget {
  Q_OBJECT

 public:
  // Tab: every change is posted at once and the editors follow MaxColors; Dialog: changes stay in
  // the row until its owner posts or cancels it, and every editor stays enabled.
  enum class TMode { Tab, Dialog };

  // 'schemas': ColorSchemaT; 'list': the schema objects the samples take their colours from.
  TColorSchemaEditor(TDataSet &schemas, TColorSchemaList &list, TMode mode, QWidget *parent = nullptr);

  // The colour editors by family (0 Back, 1 BackTwo, 2 Font, 3 ForeTwo) and stop (0 to 11).
  std::array<std::array<TColorCombo *, 12>, 4> Colors{};
  // Exchange1 to Exchange8.
  std::array<TNumberEdit *, 8> Exchanges{};
  TNumberEdit *MaxColorsEdit; // "Alapszínek száma a sémában"
  // The test position, -10 to 110, shown by the spin edit, the bar graph and the gauge.
  TNumberEdit *TestSpin;
  TBlinkShape *SampleShape;
  TBlinkBtn *SampleButton;
  TBlinkText *SampleText;
  TBlinkGauge *SampleGauge;
  TBarGraph *SampleBar;
  TLed *SampleLamp;
  TCso *SamplePipe;
  QPlainTextEdit *HelpText;
  TRowBinder *Binder;

  // The samples take the colours of the current row for the gauge's position (0 to 100 is the
  // range), after the row's schema object took the row's values.
  void CalcColors();
  // The position 'position' shown by all three test controls but 'from', then CalcColors.
  void SetTestPosition(double position, const QObject *from = nullptr);
  // The tab's rule: the colours of stops 3 to 10 while the stop is within MaxColors, Exchange j
  // while j <= MaxColors - 2.
  void EnableEditors();
  // The editors show the current row.
  void Load();

 private:
  // The tab's immediate post of an edited row; a refused post is reported and the row cancelled.
  void PostNow();

  TDataSet &schemas;
  TColorSchemaList &list;
  TMode mode;
  bool syncing = false;
};

// The help text of the colour schemas; it begins "A színsémák kezeléséről.".
QString ColorSchemaHelpText();

} // namespace tarvindo
