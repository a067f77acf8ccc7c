#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

namespace videos {

// How often each remote peer may make us act within a window of time. A peer that floods
// (joins, offers, candidates) is ignored until its window has passed, so no one peer can
// make us build connections or take candidates without end.
class PeerAllowance
{
public:
    PeerAllowance(int perWindow, qint64 windowMs);

    // Counts one use by `peer`; false once it has used its allowance in this window.
    bool take(const QString &peer);
    void forget(const QString &peer) { m_windows.remove(peer); }
    void clear() { m_windows.clear(); }

private:
    struct Window
    {
        qint64 start = 0;
        int used = 0;
    };

    int m_perWindow;
    qint64 m_windowMs;
    QElapsedTimer m_clock;
    QHash<QString, Window> m_windows;
};

} // namespace videos
