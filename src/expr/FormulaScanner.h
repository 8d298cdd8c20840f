// The scanner of the formula language: it owns the text being read (word constants expanded in
// place), the reading position, the line count and the last token read. Names are left to the
// engine that owns the scanner, which alone knows its functions, variables and subroutines.
#pragma once

#include "ArtFormulaTokens.h"

#include <QString>
#include <vector>

namespace tarvindo {

class TFormulaScanner {
 public:
  // What the scanner asks of the engine it reads for.
  class Host {
   public:
    // The value of the word constant named 'upper' (upper case), or null when the name is no
    // constant or constants are not expanded now.
    virtual const QString *WordConstant(const QString &upper) const = 0;
    // An error at index 'at' of the text; 'text' names the offending character or name.
    virtual void ScanError(TFormulaError e, int at, const QString &text) = 0;
    // A syntax error at the reading position because a limit of the language was reached.
    virtual void ScanLimitError(const QString &detail) = 0;
    // Raises when a text grows beyond the engine's limit.
    virtual void CheckStringLength(qint64 len) const = 0;

   protected:
    ~Host() = default;
  };

  // The last token read: the text of a name or string, the value of a number (the engine
  // puts a name's index here), and whether it was a keyword.
  struct TToken {
    QString text;
    double value = 0;
    bool keyword = false;
  };

  // Where a character stands for an error message, counted from 1 in the text as written.
  struct TPlace {
    int strPos = 0, pos = 0, line = 0;
  };

  // What a look-ahead puts back.
  struct TMark {
    int p = 0, lines = 1, lineStart = 0;
    QString text;
    double value = 0;
  };

  explicit TFormulaScanner(Host &host) : host_(host) {}

  // Letters a name may hold besides digits (not first).
  void SetNameLetters(const QString &letters);
  // Whether ".5" reads as a number.
  void SetNoLeadingZero(bool v) { noLeadingZero_ = v; }

  // Starts reading 'text' from its beginning.
  void Start(const QString &text);
  // The next token: a keyword's code, TK_IDENT for another name, TK_NUMBER, TK_STRING, a sign,
  // TK_END, or TK_FAIL after reporting the error to the host.
  int Read();
  TMark Mark() const { return {p_, lines_, lineStart_, token.text, token.value}; }
  void Reset(const TMark &m);

  // The raw text from the reading position (leading spaces skipped) to the line's end.
  QString RestOfLine();

  int Pos() const { return p_; }
  int Line() const { return lines_; }
  TPlace Place(int at) const;

  TToken token;

 private:
  struct TExpansion {
    int start, oldLength, newLength;
  };

  bool IsNameChar(QChar c, bool first) const;
  char16_t At(int i) const { return i < int(input_.size()) ? input_.at(i).unicode() : 0; }
  void SkipBlanks();
  void NewLine(int at);
  // Records that 'oldLength' characters at 'start' were replaced by the 'newLength' characters
  // of a word constant's value.
  void NoteExpansion(int start, int oldLength, int newLength);
  // Where the character at 'at' (with the constants expanded) stands in the text as written;
  // a character of an inserted value stands at its constant.
  int WrittenPosition(int at) const;
  void Fail(TFormulaError e, int at, const QString &text = {}) { host_.ScanError(e, at, text); }

  // Token classes; each starts at the reading position.
  static constexpr int kExpanded = -1; // a word constant was put in the name's place
  int ReadWord();
  int ReadNumber();
  int ReadHex();
  int ReadString();
  bool ReadQuoted(QString &s);
  bool ReadCharCode(QString &s);
  int ReadComparison(char16_t c);
  int ReadDoubled(char16_t c);
  bool ExpandConstantAhead();
  int ReadSign(char16_t c);

  Host &host_;
  QString input_;
  int p_ = 0;         // index of the next character of 'input_'
  int lineStart_ = 0; // index where the current line starts
  int lines_ = 1;
  std::vector<TExpansion> expansions_; // the constants expanded so far, in order
  QString nameLetters_;
  bool nameAscii_[128] = {};
  bool noLeadingZero_ = false;
};

} // namespace tarvindo
