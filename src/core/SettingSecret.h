// Secrets of the settings row (the SMS gateway's key and the like) kept sealed with AES-256-GCM
// under a random key of the installation. The key is made at first use and kept, owner-only, in a
// file beside the ini file, as the data store password is; PCs that share one project must share
// that file. A sealed value carries the mark "tvsec1:" (its version), so that a plain value of an
// old project is told apart, used, and can be stored sealed again.
#pragma once

#include <QString>

namespace tarvindo {

class IDmData;

// The file of the installation's key.
QString SecretKeyFilePath();

// 'stored' carries the mark of a sealed value.
bool IsSealedSecret(const QString &stored);

// 'plain' sealed; an empty value stays empty. Throws std::runtime_error when the installation's
// key can be neither read nor made.
QString SealSecret(const QString &plain);

// The plain text of 'stored': a value without the mark as it is. Throws std::runtime_error when a
// sealed value cannot be opened (another installation's key, a damaged value); the message never
// carries the value.
QString OpenSecret(const QString &stored);

// The secret in the settings row's field 'field', opened; "" without a row. A plain value of an
// old project is written back sealed when the row is not being edited.
QString SettingSecret(IDmData *data, const char *field);

// Writes 'plain' sealed into the settings row's field 'field' (the row must be in edit or insert).
void SetSettingSecret(IDmData *data, const char *field, const QString &plain);

} // namespace tarvindo
