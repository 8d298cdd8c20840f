// The report engine's two windows for the forms: the print preview of a template (FreeRep) and
// the template editor (DesignReport): title, the columns shown and their order, orientation,
// header and footer text.
#pragma once

#include "UrlapReport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPrinter;

namespace tarvindo {

class TUrlapTemplateEditor : public QDialog {
  Q_OBJECT

 public:
  // 'offered': every column of the data rows (field name, title), in field order.
  TUrlapTemplateEditor(const TUrlapTemplate &t, const QVector<QPair<QString, QString>> &offered,
                       QWidget *parent = nullptr);

  // The template as the editor shows it now.
  TUrlapTemplate Template() const;
  // Moves the chosen column one place up (-1) or down (+1).
  void MoveColumn(int step);

  QLineEdit *TitleEdit, *HeaderEdit, *FooterEdit;
  QComboBox *OrientationCombo;
  // One line per column, ticked when shown, in the order the table shows them.
  QListWidget *ColumnList;
};

class TUrlapReports {
 public:
  explicit TUrlapReports(TUrlapReportLinks &links, QWidget *parent = nullptr) : links(links), parent(parent) {}

  // FreeRep: the template 'base' (without its extension) in the print preview; false when its
  // file does not exist. A template that cannot be read is told and shows nothing.
  bool FreeRep(const QString &base);
  // DesignReport: the editor on the template 'base', on one of every visible column when the file
  // is missing; OK saves it under that name.
  void DesignReport(const QString &base);

  // The print preview of the pages 'paint' draws on 'printer'.
  std::function<void(QPrinter &printer, const std::function<void(QPrinter *)> &paint)> PrintPreview;
  // Runs the editor; true for OK.
  std::function<bool(TUrlapTemplateEditor &editor)> RunEditor;
  // A message for the user.
  std::function<void(const QString &text)> ShowMessage;

 private:
  TUrlapReportLinks &links;
  QWidget *parent;
};

} // namespace tarvindo
