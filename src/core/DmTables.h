// The table declarations of the data module: one field list per dataset, kept as data.
#pragma once

#include "DataSet.h"

namespace tarvindo {

// Which database a dataset lives in.
enum class TDmDb { Project, DataStore, Undo, Clipboard, Block, Memory };

enum TFieldDeclFlag { fRequired = 1, fLookup = 2, fCalculated = 4, fHidden = 8 };

// One field. Type letters: S string, I integer, A auto-increment, B boolean, F float,
// D date-time, M memo, W wide memo, L blob.
struct TFieldDecl {
  const char *name;
  char type;
  int size = 0;
  const char *label = "";
  const char *displayFormat = "";
  int flags = 0;
  const char *lookupDataSet = "";
  const char *keyFields = "";
  const char *lookupKeyFields = "";
  const char *lookupResultField = "";
  int displayWidth = 0; // 0: the type's default
  int tag = 0;
};

// One table (or memory dataset) and the components that work on it with this field list.
struct TTableDecl {
  const char *tableName;  // empty for memory datasets
  const char *components; // ';'-separated; the first is brought to the schema
  TDmDb db;
  const TFieldDecl *fields;
  size_t fieldCount;
  const char *filter;       // active filter text; "PcName": filtered on the own computer name
  const char *master;       // master component of a detail dataset
  const char *masterFields; // its key field
  const char *detailFields; // the link field of the detail
  const char *index;        // fields of extra indexes ("Idopont;ID", several split by '|'), empty for none
};

// Every declaration, in the order the data module creates its datasets.
const TTableDecl *DmTableDecls(size_t *count);
// The field list of a declaration as a table definition.
TTableDef ToTableDef(const TTableDecl &decl);

} // namespace tarvindo
