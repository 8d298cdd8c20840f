// Bytes handed to a connected socket's kernel buffer at once, beside Qt's own socket write.
#pragma once

#include <QtGlobal>

namespace tarvindo {

// Writes up to 'size' bytes of 'data' to the connected stream socket 'descriptor' without
// waiting and without SIGPIPE; the bytes the kernel took (0 when its buffer is full), or -1 on an
// error, which the socket's owner then meets and reports on its own next write.
//
// Why beside QAbstractSocket::write: that write only queues the bytes until the next turn of the
// event loop and wakes the loop twice to send them, so a request/reply protocol that sends as a
// reply's handler returns would wait a whole round for nothing. A caller uses this only when
// nothing waits in the socket's own buffer, and gives what the kernel did not take to the
// socket's write, so the order of the bytes is kept.
qint64 SendNow(qintptr descriptor, const char *data, qint64 size);

} // namespace tarvindo
