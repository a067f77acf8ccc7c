#pragma once

#include <QObject>

namespace videos {

// Keeps the display from blanking while a video plays. On Linux it asks the desktop's
// screen saver over the D-Bus session bus; with no bus or no screen saver it does nothing.
class ScreenAwake : public QObject
{
    Q_OBJECT
public:
    explicit ScreenAwake(QObject *parent = nullptr);
    ~ScreenAwake() override;

    void setAwake(bool awake);

private:
    void inhibit();
    void release();

    bool m_wanted = false;
    bool m_pending = false; // an Inhibit call is on its way
    quint32 m_cookie = 0;   // 0: not inhibited
};

} // namespace videos
