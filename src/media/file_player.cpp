/*
 * Drives one MediaInstance, made by a replaceable factory, through opening, playing, reconnecting
 * and reporting. start opens at the resume point. The instance's opened, openFailed and changed
 * signals feed onOpened, onOpenFailed and onMediaChanged, which copy its value into m_value, the
 * cache the getters read. A playback error while Ready triggers one retry, which drops the
 * instance and opens a new one at the last known position. Volume and rate are kept here so a new
 * instance gets them back. A repeating timer calls save, which emits progressReported.
 */
#include "file_player.h"

#include "media/gst_media.h"

#include <algorithm>
#include <cmath>

namespace videos {

namespace {

// Only http or https URLs with a host are opened; anything else fails at once, as a failed open
// would.
bool isWebUrl(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

FilePlayer::FilePlayer(QObject *parent)
    : QObject(parent), m_factory([](const QUrl &url) -> std::unique_ptr<MediaInstance> {
          return std::make_unique<GstMedia>(url);
      })
{
    m_saveTimer.setInterval(kSaveIntervalMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &FilePlayer::save);
}

FilePlayer::~FilePlayer()
{
    close();
}

void FilePlayer::setSource(const QUrl &source)
{
    if (m_started || source == m_source) {
        return; // fixed for the life of the player
    }
    m_source = source;
    Q_EMIT sourceChanged();
}

void FilePlayer::setVideoId(qint64 id)
{
    if (id != m_videoId) {
        m_videoId = id;
        Q_EMIT reportTargetChanged();
    }
}

void FilePlayer::setVideoSrc(const QString &src)
{
    if (src != m_videoSrc) {
        m_videoSrc = src;
        Q_EMIT reportTargetChanged();
    }
}

void FilePlayer::setReportProgress(bool on)
{
    if (on != m_reportProgress) {
        m_reportProgress = on;
        Q_EMIT reportTargetChanged();
    }
}

void FilePlayer::setResume(qint64 seconds)
{
    if (!m_started && seconds != m_resume) {
        m_resume = seconds;
        Q_EMIT resumeChanged();
    }
}

void FilePlayer::setVideoSink(VideoSink *sink)
{
    if (sink == m_sink) {
        return;
    }
    m_sink = sink;
    if (m_media) {
        m_media->setVideoSink(sink);
    }
    Q_EMIT videoSinkChanged();
}

double FilePlayer::aspectRatio() const
{
    const double ratio = m_value.aspectRatio;
    return std::isfinite(ratio) && ratio > 0 ? ratio : kFallbackAspect;
}

void FilePlayer::setControlsShown(bool shown)
{
    if (shown != m_controlsShown) {
        m_controlsShown = shown;
        Q_EMIT controlsShownChanged();
    }
}

void FilePlayer::start()
{
    if (m_started || m_closed) {
        return;
    }
    m_started = true;
    // Resume is in seconds and may be negative: it is floored at 0, then turned into milliseconds.
    open(std::max<qint64>(m_resume, 0) * 1000, true);
    m_saveTimer.start();
}

void FilePlayer::close()
{
    if (m_closed) {
        return;
    }
    // save runs before m_closed is set because it returns early once the player is closed.
    save();
    m_closed = true;
    m_saveTimer.stop();
    releaseMedia();
}

void FilePlayer::open(qint64 positionMs, bool first)
{
    if (!isWebUrl(m_source)) {
        onOpenFailed(first);
        return;
    }
    // Each open builds a fresh instance; a previous one was already released, so only this one's
    // signals reach the player.
    m_media = m_factory(m_source);
    MediaInstance *media = m_media.get();
    media->setVideoSink(m_sink);
    connect(media, &MediaInstance::changed, this, &FilePlayer::onMediaChanged);
    connect(media, &MediaInstance::opened, this,
            [this, positionMs, first] { onOpened(positionMs, first); });
    connect(media, &MediaInstance::openFailed, this, [this, first] { onOpenFailed(first); });
    media->initialize();
}

void FilePlayer::onOpened(qint64 positionMs, bool first)
{
    m_value = m_media->value();
    const qint64 wanted = positionMs / 1000;
    const qint64 length = m_value.duration / 1000;
    // A resume point in the first or last five seconds starts over; a reconnect goes back
    // to wherever the stream broke.
    const bool seekThere = first ? (wanted > 5 && wanted < length - 5) : wanted > 0;
    if (seekThere) {
        m_media->seek(wanted * 1000);
    }
    // A new instance after a reconnect keeps the viewer's volume and speed.
    if (m_volume != 1.0) {
        m_media->setVolume(m_volume);
    }
    if (m_rate != 1.0) {
        m_media->setRate(m_rate);
    }
    m_ready = true;
    setStatus(Status::Ready);
    m_media->play();
    onMediaChanged();
}

void FilePlayer::onOpenFailed(bool first)
{
    // A failed first open ends in Failed, which retry refuses; a failed reconnect ends in Dropped,
    // from which retry may open again.
    releaseMedia();
    setStatus(first ? Status::Failed : Status::Dropped);
}

void FilePlayer::onMediaChanged()
{
    if (!m_media) {
        return;
    }
    m_value = m_media->value();
    // Errors are only acted on while Ready; one arriving in any other status just passes through
    // to the shown value.
    if (!m_value.error.isEmpty() && m_status == Status::Ready) {
        // One silent reconnect per player; later breaks wait for "Try again".
        if (m_retries < 1) {
            ++m_retries;
            retry();
            return;
        }
        setStatus(Status::Dropped);
    }
    Q_EMIT valueChanged();
}

void FilePlayer::retry()
{
    if (m_closed || m_status == Status::Failed || !m_started) {
        return;
    }
    // The position is read before the release, so the new instance reopens where the stream broke.
    const qint64 at = m_value.position;
    releaseMedia();
    m_ready = false;
    setStatus(Status::Opening);
    open(at, false);
}

void FilePlayer::save()
{
    if (m_closed || !m_ready || !m_reportProgress) {
        return;
    }
    const qint64 seconds = m_value.position / 1000;
    // Repeated or zero seconds are skipped, so a paused video reports once; m_lastReported starts
    // at -1, so the first positive second always goes out.
    if (seconds == m_lastReported || seconds <= 0) {
        return;
    }
    m_lastReported = seconds;
    Q_EMIT progressReported(seconds);
}

void FilePlayer::play()
{
    if (m_media && m_status == Status::Ready) {
        m_media->play();
    }
}

void FilePlayer::pause()
{
    if (m_media && m_status == Status::Ready) {
        m_media->pause();
    }
}

void FilePlayer::togglePlay()
{
    if (m_value.playing) {
        pause();
    } else {
        play();
    }
}

void FilePlayer::seek(qint64 positionMs)
{
    if (!m_media || m_status != Status::Ready) {
        return;
    }
    // With no known duration the upper bound is the request itself, so only negatives are clamped.
    // With duration 60000, seek(90000) goes to 60000 and seek(-5000) to 0.
    const qint64 end = m_value.duration > 0 ? m_value.duration : positionMs;
    const qint64 to = std::clamp<qint64>(positionMs, 0, std::max<qint64>(end, 0));
    m_media->seek(to);
    Q_EMIT seeked(to);
}

void FilePlayer::seekBy(qint64 deltaMs)
{
    seek(m_value.position + deltaMs);
}

void FilePlayer::setVolume(double volume)
{
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (m_media) {
        m_media->setVolume(m_volume);
    }
}

void FilePlayer::toggleMute()
{
    setVolume(muted() ? 1.0 : 0.0);
}

void FilePlayer::setPlaybackRate(double rate)
{
    if (!std::isfinite(rate)) {
        return;
    }
    rate = std::clamp(rate, kMinRate, kMaxRate);
    // The clamp comes first, so setPlaybackRate(4) then setPlaybackRate(3) both become 2.0 and
    // emit once.
    if (rate == m_rate) {
        return;
    }
    m_rate = rate;
    // While not Ready the rate is only remembered; onOpened applies it to the next instance.
    if (m_media && m_status == Status::Ready) {
        m_media->setRate(rate);
    }
    Q_EMIT playbackRateChanged();
}

void FilePlayer::releaseMedia()
{
    if (m_media) {
        // Disconnecting before the reset keeps the dying instance's signals out of this player.
        m_media->disconnect(this);
        m_media.reset();
    }
}

void FilePlayer::setStatus(Status status)
{
    if (status != m_status) {
        m_status = status;
        Q_EMIT statusChanged();
    }
}

} // namespace videos
