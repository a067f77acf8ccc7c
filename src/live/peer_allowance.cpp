/*
 * Caps how often each peer may act within a fixed window that opens at its first counted use.
 */
#include "peer_allowance.h"

namespace videos {

PeerAllowance::PeerAllowance(int perWindow, qint64 windowMs)
    : m_perWindow(perWindow), m_windowMs(windowMs)
{
    m_clock.start();
}

bool PeerAllowance::take(const QString &peer)
{
    const qint64 now = m_clock.elapsed();
    Window &window = m_windows[peer];
    // With a cap of 3 and a window of 10000 ms, a fourth take at 9999 ms fails; one at 10000 ms
    // restarts the count.
    if (window.used == 0 || now - window.start >= m_windowMs) {
        window = {now, 0};
    }
    if (window.used >= m_perWindow) {
        return false;
    }
    ++window.used;
    return true;
}

} // namespace videos
