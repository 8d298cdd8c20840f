// Texts around the GSM modem: the command notation of the relay board that switches the modem's
// power, and the comparison of a caller's or an SMS sender's number with a configured one.
#pragma once

#include <QByteArray>
#include <QString>

namespace tarvindo {

// ParseGsmCommand: the bytes of the relay command 'text'. Everything from the first "//" on is a
// comment. "<<" stands for one "<"; otherwise a name in angle brackets is replaced by one byte: a
// control-character name (NUL to US, any case, TAB for code 9), "0x" and a hexadecimal number, or a
// bare hexadecimal number ("<10>" is code 16). A name that is none of these, a number above 255 or
// a "<" without its ">" stays as written, and 'error' (when given) receives "Hibás Gsm Reset
// parancs: " and the whole command. Other characters go one byte each (Latin-1).
QByteArray ParseGsmCommand(const QString &text, QString *error = nullptr);

// A phone number brought to the international form the configured numbers are written in: blanks
// removed, a leading "+" or "00" removed, a leading "06" (the national prefix) read as "36".
QString InternationalNumber(const QString &number);

// The number of a caller or an SMS sender 'number' is the configured number 'configured': both
// agree in their international forms, which are not empty.
bool SamePhoneNumber(const QString &number, const QString &configured);

} // namespace tarvindo
