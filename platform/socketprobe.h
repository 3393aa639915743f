#pragma once
// What the kernel knows of a TCP socket that libcurl does not tell: the bytes
// written to it that the peer has not acknowledged, the receive window the
// peer offers, a half-close, and a wait until it has something to read. The
// FTP session uses them to follow an upload to the server's last byte.
//
// Only Linux answers. Elsewhere SocketProbesWork() is false, the probes
// report nothing (-1, false) and the session keeps to libcurl's own waits.
// Sockets are libcurl's, as numbers; a negative one is no socket.

#include <QtGlobal>

bool SocketProbesWork();

// Bytes written to the socket and not yet acknowledged by the peer; -1 when
// unknown.
qint64 UnacknowledgedBytes(long long socket);

// The receive window the peer offers now; -1 when unknown.
qint64 PeerReceiveWindow(long long socket);

// Ends the sending direction (FIN after the queued bytes); the socket stays
// open for reading.
void HalfClose(long long socket);

// Waits up to `ms` for the socket to become readable (data, an error or the
// peer's close). True when it did.
bool WaitReadable(long long socket, int ms);

// Closes a socket libcurl opened; 0 on success, as close() says.
int CloseSocket(long long socket);
