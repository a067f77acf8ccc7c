#pragma once

#include "platform/media_controls.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace videos {

// The player on a D-Bus session bus the way desktop media widgets and media keys look for it
// (MPRIS 2.2): the object /org/mpris/MediaPlayer2 with the root and the Player interface, under
// the name org.mpris.MediaPlayer2.videos, or .videos.instance<pid> when another instance holds
// that one. Everything a client sends is checked before it reaches the target.
// D-Bus hands the call context of an adaptor's method to the adaptor's parent, hence the
// context here.
class MprisService : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    // Null when the bus is gone or neither the object nor a name can be registered.
    static std::unique_ptr<MprisService> publish(MediaControlsTarget *target,
                                                 const QDBusConnection &bus);
    ~MprisService() override;

    QString serviceName() const { return m_serviceName; }

    // The track id a client names in SetPosition.
    static QDBusObjectPath trackId(qint64 videoId);

    // Read by the adaptors.
    bool hasTrack() const;
    QString playbackStatus() const;
    QVariantMap metadata() const;
    double volume() const;
    qint64 positionUs() const;
    bool canGoNext() const;

    // Called by the adaptors with what a client sent.
    void raise();
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void seek(qint64 offsetUs);
    void setPosition(const QDBusObjectPath &track, qint64 positionUs);
    void setVolume(double volume);
    void setRate(double rate);
    void openUri();

private:
    MprisService(MediaControlsTarget *target, const QDBusConnection &bus);
    bool registerOnBus();
    // The properties that are signalled, as they are now.
    QVariantMap playerSnapshot() const;
    void announceChanges();

    QPointer<MediaControlsTarget> m_target;
    QDBusConnection m_bus;
    QString m_serviceName;
    bool m_objectRegistered = false;
    QVariantMap m_announcedPlayer;
};

} // namespace videos
