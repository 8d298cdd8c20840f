// Small measurements used by the periodic duties and the exception log.
#pragma once

#include <QString>

namespace tarvindo {

// Resident set of this process in bytes (VmRSS of /proc/self/status); 0 when it cannot be read.
qint64 MemoryInUse();

// Size in bytes of the first file matching 'fileName' ("*" and "?" allowed in the last part,
// hidden files included), or -1 when nothing matches. A matching folder counts as size 0.
qint64 FileSizeOf(const QString &fileName);

} // namespace tarvindo
