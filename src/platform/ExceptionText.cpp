#include "ExceptionText.h"

#include "DataSet.h"

namespace tarvindo {

QString MessageOf(const std::exception &e) {
  if (const auto *db = dynamic_cast<const EDatabaseError *>(&e))
    return db->Message();
  return QString::fromUtf8(e.what());
}

QString CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception &e) {
    return MessageOf(e);
  } catch (...) {
    return QStringLiteral("ismeretlen hiba");
  }
}

} // namespace tarvindo
