// The text rules of pasting a map block into a project: which characters make up names, how the
// block names in event conditions and the variable references in object expressions follow the
// block's new names, and the free block names the block gets. Every character outside ASCII counts
// as a name character, as the variable table's rules count it: "Hőfok" is one name, not "H" and
// "fok".
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tarvindo {

class TDm;

// A letter, '_' or any character outside ASCII: what a variable name is made of when a reference
// is looked for. Digits count too, so that "Level" is not found inside "Level2" or "Tank2Level".
bool IsIdentChar(QChar c);
// What a new block name may start with: a letter, '_' or any character outside ASCII.
bool IsBlockFirstChar(QChar c);
// A character that, just before a block name in an event condition, makes it the end of a longer
// name: a letter, code 127 or any character outside ASCII.
bool IsBlockPrefixLetter(QChar c);

// The refusal of a typed new block name, or an empty text when it may be used (an empty name may).
QString BlockNameRefusal(const QString &name);

// The text 'text' with every "block." reference to 'block' rewritten to "newName." - a hit right
// after a block-prefix letter (MyTank1.x for Tank1) is part of another name and stays. An empty
// 'block' rewrites nothing: no reference names an empty block.
QString ReplaceBlockNames(const QString &text, const QString &block, const QString &newName);
// ReplaceBlockNames for each (block, new name) pair in turn, where a name written by an earlier
// pair is never rewritten by a later one: Tank1 -> Tank2 and Tank2 -> Tank3 do not make Tank3 of
// the former Tank1.
QString ReplaceAllBlockNames(const QString &text, const QList<QPair<QString, QString>> &renames);

// A variable of the block as the file held it, and the name its references get.
struct TLoadedVar {
  QString Name;     // ValueName as loaded
  QString Block;    // Block as loaded
  QString NewBlock; // the new name of its loaded block
  QString NewName;  // its ValueName as edited
};
// The expression 'text' with the references to the variables rewritten, for each variable in turn:
// a full reference "Block.Name" whose block starts the text or follows a character that is no name
// character, and a bare "Name" that is no part of a longer name, become "NewBlock.NewName". Text
// written for one variable is not rewritten again for a later one.
QString RewriteReferences(const QString &text, const QList<TLoadedVar> &vars);

// The new names of the blocks 'blocks' in order: each one free in the project and different from
// the names given to the ones before it; a free name is kept. Throws as NewBlockName.
QStringList NewBlockNames(TDm &dm, const QStringList &blocks);

// The address a variable moves to when the start of its address space becomes 'start': 'start'
// plus its distance from the lowest address of the file ('addrMin' is that address plus 1).
int ShiftedAddress(int start, int loadedWordNo, int addrMin);

} // namespace tarvindo
