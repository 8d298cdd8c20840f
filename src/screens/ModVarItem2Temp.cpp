#include "Screens.h"

namespace tarvindo {

void TScreens::ModVarItem2(TVar *, int, const QPoint &, QWidget *, const QVariant &, const QVariant &) {}

} // namespace tarvindo
