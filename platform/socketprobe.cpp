/*
 * On Linux the probes ask the kernel directly: SIOCOUTQ for the bytes still queued unacknowledged,
 * TCP_INFO for the send window the peer advertises, shutdown for the half-close and poll for
 * readability. On other systems the same functions are stubs that answer -1 or false. Each Linux
 * probe returns -1 or false for a negative socket before making any system call, and CloseSocket
 * works on every platform.
 */
#include "socketprobe.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <unistd.h>
#endif

#ifdef __linux__
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstddef>
#endif

#ifdef __linux__

bool SocketProbesWork() { return true; }

qint64 UnacknowledgedBytes(long long socket)
{
    int pending = 0;
    if (socket < 0 || ioctl(int(socket), SIOCOUTQ, &pending) != 0)
        return -1;
    return pending;
}

qint64 PeerReceiveWindow(long long socket)
{
    tcp_info info{};
    socklen_t len = sizeof info;
    // The kernel reports in len how many bytes it filled; if they stop short of tcpi_snd_wnd, that
    // field holds no value, so the answer is -1.
    if (socket < 0 || getsockopt(int(socket), IPPROTO_TCP, TCP_INFO, &info, &len) != 0
        || len < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd)
        return -1;
    return info.tcpi_snd_wnd;
}

void HalfClose(long long socket)
{
    if (socket >= 0)
        ::shutdown(int(socket), SHUT_WR);
}

bool WaitReadable(long long socket, int ms)
{
    if (socket < 0)
        return false;
    pollfd p{int(socket), POLLIN, 0};
    // poll gives 0 on timeout and -1 on error, so both of those count as not readable.
    return ::poll(&p, 1, ms) > 0;
}

#else

bool SocketProbesWork() { return false; }
qint64 UnacknowledgedBytes(long long) { return -1; }
qint64 PeerReceiveWindow(long long) { return -1; }
void HalfClose(long long) {}
bool WaitReadable(long long, int) { return false; }

#endif

int CloseSocket(long long socket)
{
#ifdef _WIN32
    return closesocket(SOCKET(socket));
#else
    return ::close(int(socket));
#endif
}
