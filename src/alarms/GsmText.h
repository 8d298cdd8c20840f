// Texts around the GSM modem: the command notation of the relay board that switches the modem's
// power, the comparison of a caller's or an SMS sender's number with a configured one, and the
// bytes of an SMS text in the modem's text mode.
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

// The bytes of the SMS text 'text' in the GSM 7-bit default alphabet, the character set the modem
// is set to with AT+CSCS="GSM": characters the alphabet has go as their codes (é 5, É 31, ö, ü and
// their capitals among them); á, í, ó, ú, ő and ű as a, i, o, u, ö and ü, their capitals as
// capitals; anything else as "?", Ξ too, since its code 26 would end the text at the modem.
// Control characters other than line breaks are left out first: Ctrl-Z or ESC inside the text
// would end or cancel it, and what follows would be taken as commands. '@' is byte 0 and '_' byte
// 17, which XON/XOFF flow control would swallow.
QByteArray GsmSmsBytes(const QString &text);

} // namespace tarvindo
