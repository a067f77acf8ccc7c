/*
 * Tracks an upload's bytes sent against the total and turns them into a fraction, an "x of y · n%"
 * line and a time-left estimate. `start` resets every field and restarts the clock. `update`
 * stores each chunk report and throttles the view: it returns true on the first report, whenever
 * 100 ms have passed since the last true, and whenever sent equals a known total. The text getters
 * only read what the last `update` stored.
 */
#include "upload_meter.h"

#include "i18n/i18n.h"
#include "utils/vformat.h"

#include <algorithm>
#include <cmath>

namespace videos {

namespace {

// Chunks arrive every few kilobytes; the view is told at this pace.
constexpr qint64 kShowEveryMs = 100;
// Before this much time the pace says little about the rest.
constexpr qint64 kPaceAfterMs = 1000;

} // namespace

void UploadMeter::start()
{
    *this = UploadMeter();
    m_clock.start();
}

bool UploadMeter::update(qint64 sent, qint64 total)
{
    // Before `start` the clock is invalid and the report counts as time 0.
    return update(sent, total, m_clock.isValid() ? m_clock.elapsed() : 0);
}

bool UploadMeter::update(qint64 sent, qint64 total, qint64 elapsedMs)
{
    m_total = std::max<qint64>(total, 0);
    // With a known total, sent is kept within 0..total: sent 150 of 100 gives 100. With no total,
    // only negatives are cut: sent 150 of total -5 gives total 0 and sent 150.
    m_sent = std::clamp<qint64>(sent, 0, m_total > 0 ? m_total : std::max<qint64>(sent, 0));
    m_elapsedMs = std::max<qint64>(elapsedMs, 0);
    const bool done = m_total > 0 && m_sent == m_total;
    // Shown at 200 ms, a report at 250 ms returns false and one at 300 ms returns true.
    if (m_shownAtMs >= 0 && !done && m_elapsedMs - m_shownAtMs < kShowEveryMs) {
        return false;
    }
    m_shownAtMs = m_elapsedMs;
    return true;
}

double UploadMeter::fraction() const
{
    return m_total > 0 ? double(m_sent) / double(m_total) : 0.0;
}

QString UploadMeter::amountText() const
{
    if (m_total <= 0) {
        return {};
    }
    // Rounded down, so 99.9% reads 99% until the last byte.
    const int percent = int(std::floor(fraction() * 100.0));
    return t(QStringLiteral("%1 of %2")).arg(sizeText(m_sent), sizeText(m_total)) +
           QStringLiteral(" · ") + QString::number(percent) + QLatin1Char('%');
}

QString UploadMeter::remainingText() const
{
    if (m_total <= 0 || m_sent <= 0 || m_sent >= m_total || m_elapsedMs < kPaceAfterMs) {
        return {};
    }
    // For example, 1,000,000 of 3,000,000 bytes in 2000 ms is 0.002 ms a byte, so 2,000,000 bytes
    // left take 4000 ms, which is "4 s".
    const double msPerByte = double(m_elapsedMs) / double(m_sent);
    // Whole seconds, and never "0:00" while bytes are left.
    const qint64 leftSeconds =
        std::max<qint64>(1, std::llround(msPerByte * double(m_total - m_sent) / 1000.0));
    const qint64 leftMs = leftSeconds * 1000;
    return t(QStringLiteral("About %1 left")).arg(vformat::clock(leftMs));
}

QString UploadMeter::sizeText(qint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = double(std::max<qint64>(bytes, 0));
    int unit = 0;
    // Stops at TB, so larger sizes stay in TB. 12,345,678 bytes becomes 12.345678 MB, which is cut
    // down to 12.3 MB. 999,999 bytes gives 999.9 KB, not 1.0 MB.
    while (value >= 1000.0 && unit < 4) {
        value /= 1000.0;
        ++unit;
    }
    const QString number = unit == 0 ? QString::number(qint64(value))
                                     : QString::number(std::floor(value * 10.0) / 10.0, 'f', 1);
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace videos
