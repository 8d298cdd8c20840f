// The one case folding of the data layer's case-insensitive lookups (Locate with
// loCaseInsensitive, text filters): memory tables fold with it, SQLite calls it through the
// function FoldCase registered on each connection, and PostgreSQL computes the same in the query
// (FoldedSql in SqlDataSet.h), whatever the server's locale.
//
// A text is folded code point by code point to its Unicode lower case (capital I with dot above
// becomes "i" and a combining dot above, as the full lower case writes it), and the final sigma
// to the ordinary sigma, so that "ÁRVÍZTŰRŐ" and "árvíztűrő" are equal and "a" and "á" are not.
// Nothing expands further ("ß" stays "ß"), and folded texts are ordered by code point.
#pragma once

#include <QString>
#include <QStringView>

namespace tarvindo {

QString FoldCase(QStringView s);
// Orders the folded forms of 'a' and 'b' by code point, without building them.
int CompareFolded(QStringView a, QStringView b);
// Whether the folded form of 's' begins with the folded form of 'prefix'.
bool StartsWithFolded(QStringView s, QStringView prefix);

} // namespace tarvindo
