// A handle on an expression of the project: the text bound once to the variables, system
// variables and compiled code it stands for, so that an expression evaluated every cycle is found
// neither by its text nor by its names again.
#pragma once

#include <QString>

#include <memory>

namespace tarvindo {

struct TCalcEntry; // CalcValue.cpp

// Evaluated with TCalcValue::CalcValueOf. After a change of the variables, the PLC list or the
// formula engine's definitions, the next evaluation binds the text again: a handle never uses
// what such a change freed. Copies share the binding.
class TCalcHandle {
 public:
  TCalcHandle() = default;
  explicit TCalcHandle(QString text) : text_(std::move(text)) {}
  const QString &Text() const { return text_; }

 private:
  friend class TCalcValue;
  QString text_;
  std::shared_ptr<TCalcEntry> entry_;
  quint64 epoch_ = 0; // the binding's epoch of TCalcValue; 0: not bound
};

} // namespace tarvindo
