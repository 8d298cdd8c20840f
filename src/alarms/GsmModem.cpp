#include "GsmModem.h"

#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "RunState.h"
#include "RuntimeContext.h"

namespace tarvindo {

TGsmModem::TGsmModem(TRuntimeContext &context, std::unique_ptr<IGsmPorts> ports)
    : context(context), ports(std::move(ports)) {}

void TGsmModem::StartModem() {
  GSMAT = 0;
  ports->OpenModem();
}

void TGsmModem::CloseGsmPort() {
  ports->CloseGsmPort();
}

void TGsmModem::KeepAlive() {
  if (context.Run.TelefonSzabad < 6 || !ports->GsmOpen())
    return;
  if (GSMAT < 10) {
    ++GSMAT;
    GSMGood1 = QStringLiteral("OK");
    GSMGood2.clear();
    GSMGood3.clear();
    ports->GsmSend(QStringLiteral("AT\r\n"));
  }
  if (GSMAT < 10)
    return;
  context.Errors.WErrorInfo(QStringLiteral("A GSM modem nem válaszol az AT parancsra."));
  if (!SettingOf(context.Data, "GsmModemReset", false).toBool())
    return;
  // Ten unanswered seconds: the switch cuts the modem's power, restores it three seconds later,
  // and three seconds after that the modem is initialised again.
  try {
    if (!ports->GsmResetOpen())
      ports->OpenGsmReset();
    if (ports->GsmResetOpen())
      ports->GsmResetSend(SettingOf(context.Data, "GsmResetInit").toString());
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("A gsm modemet újra indító kapcsolót nem lehet megnyitni. ") +
                              CurrentExceptionText());
  }
  if (!ports->GsmResetOpen())
    return;
  try {
    if (GSMAT == 10)
      ports->GsmResetSend(SettingOf(context.Data, "GsmOff").toString());
    else if (GSMAT == 13)
      ports->GsmResetSend(SettingOf(context.Data, "GsmOn").toString());
    else if (GSMAT == 16)
      StartModem();
    ++GSMAT;
  } catch (...) {
    ports->CloseGsmReset();
  }
}

} // namespace tarvindo
