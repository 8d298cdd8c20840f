// The rights of the logged-in user (the row of UserNowT): whether an operation of a given level
// and user group is allowed, and whether a click needs a login first.
#pragma once

#include <QString>

namespace tarvindo {

class IDmData;

// The logged-in user as UserNowT holds it; nobody (rights 0, no group) without tables, without a
// row or while its one row is empty.
struct TLoggedInUser {
  bool LoggedIn = false;
  int Rights = 0;
  QString UserGroup;
};
TLoggedInUser LoggedInUser(IDmData *data);

// True when the logged-in user's rights are above 99, or when 'userGroup' is empty or the user's
// group and the user's rights reach 'rights' (an empty or non-numeric level counts as 0).
bool UserRightsOk(IDmData *data, const QString &rights, const QString &userGroup);

// Whether an operation that asks 'required' rights needs a login first: a level above 0 that
// nobody or a weaker user holds, or the setting that every operation needs somebody logged in.
bool LoginNeeded(IDmData *data, int required, bool userEnterNeed);

} // namespace tarvindo
