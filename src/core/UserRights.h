// The rights of the logged-in user (the row of UserNowT): whether an operation of a given level
// and user group is allowed, and whether a click needs a login first.
#pragma once

#include <QString>
#include <QVariant>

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

// A Users row whose AccessDenied is true or empty (rows of old projects) is barred: it is not offered
// at login and the user list draws it so.
bool IsUserBarred(const QVariant &accessDenied);

// The highest level the logged-in user may give in the user data dialog: 100 for a level-100 user,
// otherwise the user's own level minus 1 (-1 when nobody is logged in).
int MaxGrantableRights(IDmData *data);

// Whether the logged-in user may work on the user list: level 90 and above, or 50 and above when
// the setting UsersEditUsers is on.
bool MayEditUsers(IDmData *data, bool usersEditUsers);

} // namespace tarvindo
