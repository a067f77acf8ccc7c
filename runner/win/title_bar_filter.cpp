/*
 * Keeps one window's title bar theme in step with the system: applied in the constructor, then
 * reapplied when Windows sends that same window a colourisation-colour change, while every message
 * still goes on to Qt.
 */
#include "title_bar_filter.h"

#include "platform/win/win_window.h"

#include <QWindow>
#include <windows.h>

namespace clipvane {

TitleBarFilter::TitleBarFilter(QWindow &window) : m_window(window)
{
    videos::win::applyTitleBarTheme(reinterpret_cast<HWND>(m_window.winId()));
}

bool TitleBarFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Only this event type carries a Windows MSG, so any other event passes through untouched.
    if (eventType != "windows_generic_MSG") {
        return false;
    }
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED &&
        msg->hwnd == reinterpret_cast<HWND>(m_window.winId())) {
        videos::win::applyTitleBarTheme(msg->hwnd);
    }
    return false; // Qt handles the message as before
}

} // namespace clipvane
