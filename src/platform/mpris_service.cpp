/*
 * Publishes a MediaControlsTarget over D-Bus as an MPRIS player. Two adaptors, children of
 * MprisService, export the root and player interfaces and forward every property read and method
 * call to the service. The service checks for a track and converts between the target's
 * milliseconds and MPRIS microseconds. Changes are not pushed per property: announceChanges
 * compares a snapshot of the player properties with the last one sent and emits one
 * PropertiesChanged with just the differing entries, while the target's seeked becomes the Seeked
 * signal. publish registers the object first and then a bus name, falling back to a per-process
 * name.
 */
#include "mpris_service.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtNumeric>
#include <limits>

namespace videos {

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBaseName = QStringLiteral("org.mpris.MediaPlayer2.videos");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Milliseconds to the microseconds MPRIS counts in, saturated rather than wrapped.
qint64 toUs(qint64 ms)
{
    qint64 us = 0;
    // For example, kMax/1000 + 1 overflows and gives kMax; a negative ms that overflows gives 0.
    if (qMulOverflow(ms, qint64(1000), &us)) {
        return ms < 0 ? 0 : kMax;
    }
    return us;
}

class RootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // Parenting the adaptor to the service is what lets registerObject with ExportAdaptors export
    // it on the service's path.
    explicit RootAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service)
    {
    }

    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool canSetFullscreen() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Videos"); }
    QString desktopEntry() const
    {
        const QString named = QGuiApplication::desktopFileName();
        // With no desktop file name set, the executable's name without its last suffix stands in.
        return named.isEmpty()
                   ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                   : named;
    }
    // Empty lists match OpenUri, which answers NotSupported.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise() { m_service->raise(); }
    void Quit() {} // CanQuit is false: the user closes the window

private:
    MprisService *m_service;
};

class PlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ hasTrack)
    Q_PROPERTY(bool CanPause READ hasTrack)
    Q_PROPERTY(bool CanSeek READ hasTrack)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit PlayerAdaptor(MprisService *service)
        : QDBusAbstractAdaptor(service), m_service(service)
    {
    }

    QString playbackStatus() const { return m_service->playbackStatus(); }
    // Rate, MinimumRate and MaximumRate all read this, which pins the advertised rate at 1.0;
    // writes go to setRate.
    double rate() const { return 1.0; }
    void setRate(double rate) { m_service->setRate(rate); }
    QVariantMap metadata() const { return m_service->metadata(); }
    double volume() const { return m_service->volume(); }
    void setVolume(double volume) { m_service->setVolume(volume); }
    qlonglong position() const { return m_service->positionUs(); }
    bool canGoNext() const { return m_service->canGoNext(); }
    bool canGoPrevious() const { return false; }
    // Backs CanPlay, CanPause and CanSeek together, so all three turn on and off with the track.
    bool hasTrack() const { return m_service->hasTrack(); }
    bool canControl() const { return true; }

public Q_SLOTS:
    void Play() { m_service->play(); }
    void Pause() { m_service->pause(); }
    void PlayPause() { m_service->playPause(); }
    void Stop() { m_service->stop(); }
    void Next() { m_service->next(); }
    void Previous() {} // nothing before the current video
    void Seek(qlonglong Offset) { m_service->seek(Offset); }
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
    {
        m_service->setPosition(TrackId, Position);
    }
    void OpenUri(const QString &Uri)
    {
        // The address is ignored; the service replies with an error.
        Q_UNUSED(Uri)
        m_service->openUri();
    }

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    MprisService *m_service;
};

} // namespace

std::unique_ptr<MprisService> MprisService::publish(MediaControlsTarget *target,
                                                    const QDBusConnection &bus)
{
    if (!target || !bus.isConnected()) {
        return nullptr;
    }
    std::unique_ptr<MprisService> service(new MprisService(target, bus));
    // If registration fails partway, the destructor undoes whatever succeeded, since
    // m_objectRegistered and m_serviceName record each step.
    if (!service->registerOnBus()) {
        return nullptr;
    }
    return service;
}

MprisService::MprisService(MediaControlsTarget *target, const QDBusConnection &bus)
    : m_target(target), m_bus(bus)
{
    new RootAdaptor(this);
    auto *player = new PlayerAdaptor(this);
    connect(target, &MediaControlsTarget::trackChanged, this, &MprisService::announceChanges);
    connect(target, &MediaControlsTarget::stateChanged, this, &MprisService::announceChanges);
    // Emitted on the player adaptor, so the signal leaves on the Player interface; negative
    // positions are clamped to 0 first.
    connect(target, &MediaControlsTarget::seeked, player, [player](qint64 positionMs) {
        Q_EMIT player->Seeked(toUs(qMax<qint64>(0, positionMs)));
    });
    // The first snapshot is taken at construction, so the first announceChanges reports only what
    // differs from the starting state.
    m_announcedPlayer = playerSnapshot();
}

bool MprisService::registerOnBus()
{
    if (!m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        return false;
    }
    // Recorded before the names are tried, so the object is unregistered even when no name can be
    // taken.
    m_objectRegistered = true;
    // A second instance takes a name of its own, so both stay reachable.
    const QStringList names = {kBaseName, kBaseName + QStringLiteral(".instance") +
                                              QString::number(QCoreApplication::applicationPid())};
    for (const QString &name : names) {
        // With process id 4242, for example, the fallback name is
        // org.mpris.MediaPlayer2.videos.instance4242.
        if (m_bus.registerService(name)) {
            m_serviceName = name;
            return true;
        }
    }
    // Neither name could be taken: publish returns null, and deleting the service unregisters the
    // object.
    return false;
}

MprisService::~MprisService()
{
    if (!m_serviceName.isEmpty()) {
        m_bus.unregisterService(m_serviceName);
    }
    if (m_objectRegistered) {
        m_bus.unregisterObject(kObjectPath);
    }
}

QDBusObjectPath MprisService::trackId(qint64 videoId)
{
    // Path elements take [A-Za-z0-9_] only; ids are never negative, but keep the path valid.
    const QString id = videoId < 0 ? QStringLiteral("n") + QString::number(-(videoId + 1))
                                   : QString::number(videoId);
    // Id 42 gives /videos/track/42, while -1 gives /videos/track/n0 and -5 gives n4. The +1 before
    // negating keeps the smallest qint64 from overflowing.
    return QDBusObjectPath(QStringLiteral("/videos/track/") + id);
}

bool MprisService::hasTrack() const
{
    return m_target && m_target->hasTrack();
}

QString MprisService::playbackStatus() const
{
    if (!hasTrack()) {
        return QStringLiteral("Stopped");
    }
    switch (m_target->state()) {
    case MediaControlsTarget::State::Playing:
        return QStringLiteral("Playing");
    case MediaControlsTarget::State::Paused:
        return QStringLiteral("Paused");
    case MediaControlsTarget::State::Stopped:
        break;
    }
    // A target in State::Stopped that still has a track also reads Stopped.
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::metadata() const
{
    QVariantMap map;
    if (!hasTrack()) {
        return map;
    }
    const MediaTrack track = m_target->track();
    // The trackid is built from videoId, so setPosition can test a request against the current
    // track by rebuilding it.
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track.videoId)));
    map.insert(QStringLiteral("xesam:title"), track.title);
    if (!track.channel.isEmpty()) {
        // MPRIS types xesam:artist as a list of strings, hence the one-element list.
        map.insert(QStringLiteral("xesam:artist"), QStringList{track.channel});
    }
    if (!track.artUrl.isEmpty()) {
        map.insert(QStringLiteral("mpris:artUrl"), track.artUrl.toString());
    }
    if (track.lengthMs > 0) {
        // For example, 212345 ms becomes 212345000 microseconds.
        map.insert(QStringLiteral("mpris:length"), qlonglong(toUs(track.lengthMs)));
    }
    return map;
}

double MprisService::volume() const
{
    // Clamped so that a target reporting outside 0..1 never reaches the bus.
    return m_target ? qBound(0.0, m_target->volume(), 1.0) : 0.0;
}

qint64 MprisService::positionUs() const
{
    return hasTrack() ? toUs(qMax<qint64>(0, m_target->positionMs())) : 0;
}

bool MprisService::canGoNext() const
{
    return hasTrack() && m_target->canGoNext();
}

void MprisService::raise()
{
    if (m_target) {
        m_target->raise();
    }
}

void MprisService::play()
{
    if (hasTrack()) {
        m_target->play();
    }
}

void MprisService::pause()
{
    if (hasTrack()) {
        m_target->pause();
    }
}

void MprisService::playPause()
{
    if (!hasTrack()) {
        return;
    }
    // Any state but Playing, Stopped included, toggles to play.
    if (m_target->state() == MediaControlsTarget::State::Playing) {
        m_target->pause();
    } else {
        m_target->play();
    }
}

void MprisService::stop()
{
    // Closing the player may end this object too: not while D-Bus is still in its call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The track is checked again when the queued call runs, since it may be gone by then.
            // Because this object is the call's context, the call is dropped if the service is
            // deleted first.
            if (hasTrack()) {
                m_target->stop();
            }
        },
        Qt::QueuedConnection);
}

void MprisService::next()
{
    if (canGoNext()) {
        m_target->next();
    }
}

void MprisService::seek(qint64 offsetUs)
{
    if (!hasTrack()) {
        return;
    }
    const qint64 lengthMs = m_target->track().lengthMs;
    qint64 toMs = 0;
    // The offset is truncated to whole milliseconds toward zero. For example, position 10000 ms
    // with offset -15000000 us gives -5000, clamped to 0 below. On overflow the target saturates
    // to 0 or kMax.
    if (qAddOverflow(qMax<qint64>(0, m_target->positionMs()), offsetUs / 1000, &toMs)) {
        toMs = offsetUs < 0 ? 0 : kMax;
    }
    // For example, length 60000, position 55000 and offset +10000000 give 65000, so the seek
    // becomes next(), which does nothing when there is no next video.
    if (lengthMs > 0 && toMs > lengthMs) {
        // Past the end means the next track, where there is one.
        next();
        return;
    }
    // With the length unknown (0), any forward target passes through unchecked.
    m_target->seekTo(qMax<qint64>(0, toMs));
}

void MprisService::setPosition(const QDBusObjectPath &track, qint64 positionUs)
{
    if (!hasTrack() || positionUs < 0) {
        return;
    }
    const MediaTrack current = m_target->track();
    // Requests naming a previous track are dropped.
    if (track != trackId(current.videoId)) {
        return; // a request about a track that is no longer playing
    }
    const qint64 positionMs = positionUs / 1000;
    // Past-the-end requests are ignored rather than clamped, unlike seek, which moves to the next
    // video.
    if (current.lengthMs > 0 && positionMs > current.lengthMs) {
        return;
    }
    m_target->seekTo(positionMs);
}

void MprisService::setVolume(double volume)
{
    // qBound does not turn NaN into a value in range, so NaN is refused first.
    if (!m_target || qIsNaN(volume)) {
        return;
    }
    m_target->setVolume(qBound(0.0, volume, 1.0));
}

void MprisService::setRate(double rate)
{
    // Only 1.0 is offered; a client that sets 0 asks for a pause.
    if (rate == 0.0) {
        // Any other rate, 1.0 and unsupported ones alike, is ignored.
        pause();
    }
}

void MprisService::openUri()
{
    // No scheme is listed as supported: say so rather than pretend.
    if (calledFromDBus()) {
        // Outside a D-Bus call there is no message to answer, so nothing is sent.
        sendErrorReply(QDBusError::NotSupported,
                       QStringLiteral("Opening addresses is not supported"));
    }
}

QVariantMap MprisService::playerSnapshot() const
{
    const bool track = hasTrack();
    // Position is left out on purpose: it changes all the time, and jumps go out as Seeked
    // instead.
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanPlay"), track},
        {QStringLiteral("CanPause"), track},
        {QStringLiteral("CanSeek"), track},
    };
}

void MprisService::announceChanges()
{
    const QVariantMap now = playerSnapshot();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key missing from the last snapshot reads as an invalid QVariant and counts as changed.
        // Metadata compares as a whole map, so a change to any one field resends all of it.
        if (m_announcedPlayer.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    // Stored even when nothing changed, so the next call always compares against the latest state.
    m_announcedPlayer = now;
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface name, then the changed values, then the invalidated
    // names, here none.
    signal << kPlayerInterface << changed << QStringList();
    m_bus.send(signal);
}

} // namespace videos

#include "mpris_service.moc"
