#include "AlarmList.h"

#include <QTextCursor>
#include <QTextDocument>

namespace tarvindo {

TAlarmList::TAlarmList(QWidget *parent) : QTextEdit(parent) {
  setReadOnly(true);
  // The lines are written over run after run: no edit history builds up.
  setUndoRedoEnabled(false);
  setLineWrapMode(QTextEdit::NoWrap);
}

void TAlarmList::ShowLines(const TAlarmLines &lines, bool repaint) {
  QTextDocument *doc = document();
  doc->clear();
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  bool first = true;
  for (const TAlarmLine &line : lines) {
    if (!first)
      cursor.insertBlock();
    first = false;
    QTextCharFormat format;
    format.setForeground(QColor::fromRgb(line.Foreground));
    format.setBackground(QColor::fromRgb(line.Background));
    if (line.Font) {
      format.setFontFamilies({line.Font->Name});
      if (line.Font->Size > 0)
        format.setFontPointSize(line.Font->Size);
      format.setFontWeight(line.Font->Bold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(line.Font->Italic);
      format.setFontUnderline(line.Font->Underline);
    }
    cursor.insertText(line.Line(), format);
  }
  cursor.endEditBlock();
  if (repaint)
    viewport()->repaint();
}

} // namespace tarvindo
