#pragma once

#include <QAbstractNativeEventFilter>

class QWindow;

namespace clipvane {

// Keeps the window's title bar dark or light with the user's app theme: applied at once and
// again whenever the system reports a change of the colourisation colour.
class TitleBarFilter final : public QAbstractNativeEventFilter
{
public:
    explicit TitleBarFilter(QWindow &window);
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWindow &m_window;
};

} // namespace clipvane
