#pragma once

#include "api/live_ticket.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace videos {

// What both live engines share: the state the live panel shows and the operations it
// calls. Failures never reach the caller; they become the `Failed` state.
class LiveEngine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live panel")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(int viewers READ viewers NOTIFY changed)
    Q_PROPERTY(bool micOn READ micOn NOTIFY changed)
    Q_PROPERTY(bool isHost READ isHost CONSTANT)

public:
    enum class State { Connecting, Ready, Waiting, Broadcasting, Watching, Failed, Ended };
    Q_ENUM(State)

    explicit LiveEngine(LiveTicket ticket, QObject *parent = nullptr);

    const LiveTicket &ticket() const { return m_ticket; }
    State state() const { return m_state; }
    // A translation key; "" while the video itself is shown.
    const QString &message() const { return m_message; }
    int viewers() const { return m_viewers; }
    bool micOn() const { return m_micOn; }
    bool isHost() const { return m_ticket.isHost(); }

    // Connects and moves to the first stable state; called once, right after creation.
    virtual QCoro::Task<> start() = 0;
    // Host only: opens camera and microphone and starts sending.
    virtual QCoro::Task<> goLive() = 0;
    virtual QCoro::Task<> switchCamera() = 0;
    virtual void toggleMic() = 0;
    // Leaves and releases everything; later calls do nothing.
    virtual void close() = 0;

    void set(State state, const QString &message);
    void markEnded();

Q_SIGNALS:
    void changed();

protected:
    void setViewers(int viewers);
    // Everyone in the room as the engine hears it. `viewers` leaves the host out where it is
    // known to be there: this engine as the host, or the host whose video is being watched.
    void setPeople(int people);
    std::optional<int> people() const { return m_people; }
    void setMicOn(bool on);
    // A failed engine sends nothing more: the host's camera and microphone stop, so its
    // viewers never go on seeing a broadcast its host sees failed.
    virtual void stopSending() {}

private:
    int viewersAmong(int people) const;

    LiveTicket m_ticket;
    State m_state = State::Connecting;
    QString m_message = QStringLiteral("Connecting to the live stream…");
    int m_viewers = 0;
    std::optional<int> m_people;
    bool m_micOn = true;
};

using LiveState = LiveEngine::State;

} // namespace videos
