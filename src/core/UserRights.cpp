#include "UserRights.h"

#include "DataSet.h"
#include "DmData.h"

namespace tarvindo {

TLoggedInUser LoggedInUser(IDmData *data) {
  TDataSet *now = data ? data->UserNowT() : nullptr;
  if (!now || !now->Active() || now->IsEmpty() || now->FieldByName("ID").IsNull())
    return {};
  return {true, now->FieldByName("Rights").AsInteger(), now->FieldByName("UserGroup").AsString()};
}

bool UserRightsOk(IDmData *data, const QString &rights, const QString &userGroup) {
  const TLoggedInUser user = LoggedInUser(data);
  if (user.Rights > 99)
    return true;
  bool ok = false;
  int level = rights.trimmed().toInt(&ok);
  if (!ok)
    level = 0;
  return (userGroup.isEmpty() || userGroup == user.UserGroup) && user.Rights >= level;
}

bool LoginNeeded(IDmData *data, int required, bool userEnterNeed) {
  const TLoggedInUser user = LoggedInUser(data);
  if (required > 0 && (!user.LoggedIn || user.Rights < required))
    return true;
  return userEnterNeed && !user.LoggedIn;
}

bool IsUserBarred(const QVariant &accessDenied) {
  return accessDenied.isNull() || accessDenied.toBool();
}

int MaxGrantableRights(IDmData *data) {
  const TLoggedInUser user = LoggedInUser(data);
  if (!user.LoggedIn)
    return -1;
  return user.Rights >= 100 ? 100 : user.Rights - 1;
}

bool MayEditUsers(IDmData *data, bool usersEditUsers) {
  const TLoggedInUser user = LoggedInUser(data);
  return user.LoggedIn && (user.Rights >= 90 || (usersEditUsers && user.Rights >= 50));
}

} // namespace tarvindo
