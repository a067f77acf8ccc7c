#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace videos {

class LiveEngine;
class MeshMedia;

// Keeps a watching viewer told the truth about its picture. When the received video stops
// coming, the engine says so over the frozen picture and asks for a new connection; when no
// picture has come back after `giveUpMs`, the engine fails, so the panel offers "Try again".
class StreamWatchdog : public QObject
{
    Q_OBJECT

public:
    static constexpr int kGiveUpMs = 10000;

    // `reconnect` may be empty where the engine cannot ask for a new connection itself.
    StreamWatchdog(LiveEngine *engine, MeshMedia *media, std::function<void()> reconnect,
                   int giveUpMs = kGiveUpMs);

private:
    void onStalled(bool stalled);
    void giveUp();
    bool sayingStalled() const;

    LiveEngine *m_engine;
    std::function<void()> m_reconnect;
    QTimer m_giveUp;
};

} // namespace videos
