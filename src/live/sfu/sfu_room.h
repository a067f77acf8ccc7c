#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>

namespace videos {

class MeshMedia;
class MeshPeer;

namespace sfu {
struct Join;
struct Offer;
struct Answer;
struct Trickle;
struct ParticipantUpdate;
struct Participant;
struct Track;
struct TrackPublished;
struct TrackUnpublished;
struct Leave;
struct Mute;
struct Pong;
struct Other;
} // namespace sfu

// One participant's session in a LiveKit room: the signalling socket and two peer
// connections on the given media, a subscriber (the server offers, we answer) and, once
// something is published, a publisher. Events arrive on the UI thread.
class SfuRoom : public QObject
{
    Q_OBJECT

public:
    // `media` must outlive the room.
    explicit SfuRoom(MeshMedia *media, QObject *parent = nullptr);
    ~SfuRoom() override;

    // Joins the room at `url` (ws, wss, http or https) with `token`; throws when the server
    // refuses or does not answer with a join in time.
    QCoro::Task<> connect(QString url, QString token);
    bool connected() const;
    int remoteParticipants() const;
    // The sid of a remote video track to show: the last whose media has arrived, else the
    // last one published (its media follows), else "".
    QString videoTrack() const;
    // The subscriber connection, whose received video the media can show.
    MeshPeer *subscriber() const;

    // The server did not take the tracks we offered to publish.
    struct PublishRefused : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };
    // Opens camera and microphone and publishes both, once per room; throws what capture
    // throws, PublishRefused, or another error when the room went away meanwhile.
    QCoro::Task<> publishCameraAndMicrophone();
    // Going live has started (and may have failed since).
    bool publishing() const;
    void setMicrophoneEnabled(bool enabled);

    // Leaves the room and closes both connections; later calls do nothing.
    void disconnect();

Q_SIGNALS:
    // Video only: the media of a remote video track has arrived, or the track went.
    void trackSubscribed(const QString &trackSid);
    void trackUnsubscribed(const QString &trackSid);
    void participantConnected();
    void participantDisconnected();
    // The server closed the room, the socket dropped or the server stopped answering.
    void disconnected();
    // Within this class: connect() waits for the join or its failure, publishing for the
    // server to take our tracks.
    void joinSettled(bool joined);
    void trackPublished();

private:
    void send(const QByteArray &frame);
    void socketClosed();
    void lose();
    void ping();
    void receive(const QByteArray &frame);
    void handle(const sfu::Join &join);
    void handle(const sfu::Offer &offer);
    void handle(const sfu::Answer &answer);
    void handle(const sfu::Trickle &trickle);
    void handle(const sfu::ParticipantUpdate &update);
    void handle(const sfu::TrackPublished &published);
    void handle(const sfu::TrackUnpublished &gone);
    void handle(const sfu::Leave &leave);
    void handle(const sfu::Mute &mute);
    void handle(const sfu::Pong &pong);
    void handle(const sfu::Other &other);
    enum class Presence { Same, Arrived, Left };
    void applyAll(const QList<sfu::Participant> &participants);
    Presence apply(const sfu::Participant &participant);
    void dropTracks(const QList<sfu::Track> &before, const QList<sfu::Track> &after);
    void claimVideo();
    QCoro::Task<> answerOffers();
    QCoro::Task<> applyAnswer(QString sdp);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace videos
