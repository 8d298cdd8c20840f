// A variable renamed or moved to another block: the screen expressions that name it follow.
#pragma once

#include <QString>

#include <functional>

namespace tarvindo {

class TDm;
class TVars;
struct TValuesSetsHooks;

// The fifteen expression columns of Controls, in the order they are rewritten.
extern const char *const NameChangeColumns[15];

// Rewrites the references to the variable 'oldBlock'.'oldName' in the expression columns of
// Controls: first every qualified reference ("Block.Name") becomes 'newBlock'.'newName', then every
// bare reference ("Name", not after a ".") does too. Names match as the data layer folds case, whole
// names only (no name character on either side). The built objects whose caption expression names
// the variable get their hint from the new text. ControlsT is read again once when anything changed;
// a column whose rows cannot be read is reported and skipped.
void NameChange(TDm &dm, const TVars &vars, const TValuesSetsHooks &hooks, const QString &oldBlock,
                const QString &oldName, const QString &newBlock, const QString &newName);

// The text 's' with every whole-name occurrence of 'target' (folded comparison) replaced by
// 'replacement'; with 'bare', an occurrence right after a "." stays. 'occurrence' is called with
// the text as it stands after each occurrence handled (replaced or not).
QString ReplaceVarReferences(const QString &s, const QString &target, const QString &replacement, bool bare,
                             const std::function<void(const QString &)> &occurrence = {});

// The hint of a built object of 'controlType' and 'clickOperation' whose caption expression is 's',
// or a null string when the object keeps its hint.
QString CaptionHint(const TVars &vars, int controlType, int clickOperation, const QString &s);

} // namespace tarvindo
