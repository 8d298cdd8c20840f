// A drop-down list of the rows of a dataset that stands for a key: each row shown by one of its
// fields, its key kept as the item's data. The grids, the dialogs and the record editor choose
// groups, map pages and the like with it.
#pragma once

#include <QString>
#include <QVariant>

class QComboBox;

namespace tarvindo {

class TDataSet;

// Fills 'combo' with the rows of 'source' as its filters pass them, in its order: the text of
// 'resultField' shown, the value of 'keyField' as the data; first an empty item (a null key) when
// 'emptyItem'. The dataset's current record does not move. Nothing is listed when 'source' is
// closed or lacks one of the fields.
void FillLookupCombo(QComboBox &combo, TDataSet &source, const QString &keyField, const QString &resultField,
                     bool emptyItem);

// Selects the item of 'key'. A null key selects the empty item, or none; a key that no item has is
// added as an item showing the key itself, so that choosing nothing keeps it.
void SelectLookupKey(QComboBox &combo, const QVariant &key);

// The key of the selected item; null for the empty item or none.
QVariant SelectedLookupKey(const QComboBox &combo);

} // namespace tarvindo
