#pragma once

#include <QElapsedTimer>
#include <QString>

namespace videos {

// How far an upload is: bytes sent of the total, and the time left at the pace so far.
// Callers hear of every chunk; `due` says when the view is worth telling again.
class UploadMeter
{
public:
    void start();
    // Records the bytes sent; true when the view should be updated (a few times a second,
    // and always at the end).
    bool update(qint64 sent, qint64 total);
    // The same with the elapsed time given, for a steady clock in tests.
    bool update(qint64 sent, qint64 total, qint64 elapsedMs);

    qint64 sent() const { return m_sent; }
    qint64 total() const { return m_total; }
    // 0 to 1; 0 while the total is unknown.
    double fraction() const;
    // "12.3 MB of 1.0 GB · 42%" in the current language; "" before the first report.
    QString amountText() const;
    // "About 1:23 left" once the pace is known, else "".
    QString remainingText() const;

    // 999 B, 12.3 KB, 45.6 MB, 1.0 GB (decimal units, as file managers show them).
    static QString sizeText(qint64 bytes);

private:
    QElapsedTimer m_clock;
    qint64 m_sent = 0;
    qint64 m_total = 0;
    qint64 m_elapsedMs = 0;
    qint64 m_shownAtMs = -1;
};

} // namespace videos
