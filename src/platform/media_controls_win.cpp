/*
 * Bridges a MediaControlsTarget to the Windows system media transport controls of the main window.
 * WindowsMediaControls attaches lazily: until a plain top-level window is visible, each
 * trackChanged or stateChanged retries attach. Once attached, update pushes status, buttons,
 * display text and timeline. Button and seek callbacks arrive on a system thread and are queued
 * onto the UI thread through the application object, guarded by a QPointer so that presses after
 * destruction are dropped. A failed attach marks the controls unavailable for good.
 */
#include "media_controls_win.h"

#include "platform/win/win_media_controls.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace videos {

namespace {

using win::MediaButton;
using win::MediaTransportControls;

// The window the controls belong to: the app's main window, once it is shown.
QWindow *mainWindow()
{
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // Windows with a transient parent (dialogs) and non-plain types are skipped; the first
        // visible plain window in Qt's list wins.
        if (window->isVisible() && window->type() == Qt::Window && !window->transientParent()) {
            return window;
        }
    }
    return nullptr;
}

class WindowsMediaControls : public QObject
{
public:
    explicit WindowsMediaControls(MediaControlsTarget *target) : m_target(target)
    {
        connect(target, &MediaControlsTarget::trackChanged, this, &WindowsMediaControls::update);
        connect(target, &MediaControlsTarget::stateChanged, this, &WindowsMediaControls::update);
        connect(target, &MediaControlsTarget::seeked, this, &WindowsMediaControls::updateTimeline);
    }

    // False when the system has no controls; true also while there is no window to attach to.
    bool attach()
    {
        // Once attached or known to be unavailable, the answer is fixed and no further attempt is
        // made.
        if (m_controls || m_unavailable) {
            return !m_unavailable;
        }
        QWindow *window = mainWindow();
        if (!window) {
            return true; // tried again with the next change
        }
        // Presses come on a system thread: they are handed to the UI thread, and dropped
        // there once this is gone.
        const QPointer<WindowsMediaControls> self(this);
        auto onButton = [self](MediaButton button) {
            QCoreApplication *app = QCoreApplication::instance();
            if (!app) {
                return;
            }
            // The application object lives on the UI thread, so a queued call with it as context
            // runs the lambda there.
            QMetaObject::invokeMethod(
                app,
                [self, button] {
                    if (self) {
                        self->press(button);
                    }
                },
                Qt::QueuedConnection);
        };
        auto onSeek = [self](std::int64_t positionMs) {
            QCoreApplication *app = QCoreApplication::instance();
            if (!app) {
                return;
            }
            QMetaObject::invokeMethod(
                app,
                [self, positionMs] {
                    if (self) {
                        self->seekTo(positionMs);
                    }
                },
                Qt::QueuedConnection);
        };
        HRESULT why = S_OK;
        m_controls = MediaTransportControls::forWindow(
            reinterpret_cast<HWND>(window->winId()), std::move(onButton), std::move(onSeek), &why);
        // A null result is final: every later attach returns false at once, and
        // publishWindowsMediaControls returns null.
        m_unavailable = !m_controls;
        if (m_controls) {
            // Clearing what was shown forces update to send the display text even for the same
            // track.
            m_shown = {};
            update();
        }
        return m_controls != nullptr;
    }

private:
    void press(MediaButton button)
    {
        // Presses without a track are dropped, and so are presses after the target is destroyed,
        // since m_target is a QPointer.
        if (!m_target || !m_target->hasTrack()) {
            return;
        }
        switch (button) {
        case MediaButton::Play:
            m_target->play();
            break;
        case MediaButton::Pause:
            m_target->pause();
            break;
        case MediaButton::Stop:
            m_target->stop();
            break;
        case MediaButton::Next:
            if (m_target->canGoNext()) {
                m_target->next();
            }
            break;
        case MediaButton::Previous:
            break; // nothing before the current video
        }
    }

    void seekTo(qint64 positionMs)
    {
        if (!m_target || !m_target->hasTrack()) {
            return;
        }
        const qint64 lengthMs = m_target->track().lengthMs;
        // The requested position is capped at the known length; with length 0 it passes unchanged.
        // For example, 90000 against a length of 60000 seeks to 60000.
        m_target->seekTo(lengthMs > 0 ? qMin(positionMs, lengthMs) : positionMs);
    }

    void update()
    {
        if (!m_controls) {
            attach(); // shows the state itself once attached
            return;
        }
        if (!m_target || !m_target->hasTrack()) {
            // The display is cleared only on the change from having a track to having none;
            // repeated updates without a track send nothing.
            if (m_hadTrack) {
                m_controls->clearDisplay();
                m_controls->setStatus(win::MediaStatus::Closed);
                m_controls->setEnabled(false);
            }
            m_hadTrack = false;
            m_shown = {};
            return;
        }
        m_hadTrack = true;
        m_controls->setEnabled(true);
        // The first three flags are always true; only the last follows canGoNext.
        m_controls->setButtons(true, true, true, m_target->canGoNext());
        switch (m_target->state()) {
        case MediaControlsTarget::State::Playing:
            m_controls->setStatus(win::MediaStatus::Playing);
            break;
        case MediaControlsTarget::State::Paused:
            m_controls->setStatus(win::MediaStatus::Paused);
            break;
        case MediaControlsTarget::State::Stopped:
            m_controls->setStatus(win::MediaStatus::Stopped);
            break;
        }
        const MediaTrack track = m_target->track();
        // Display text is resent only when one of these four fields differs. lengthMs is not
        // compared, since the timeline carries it.
        if (track.videoId != m_shown.videoId || track.title != m_shown.title ||
            track.channel != m_shown.channel || track.artUrl != m_shown.artUrl) {
            // The system fetches the picture itself: only from the web.
            const bool webPicture = track.artUrl.scheme() == QLatin1String("https") ||
                                    track.artUrl.scheme() == QLatin1String("http");
            // Art with any other scheme, a local file included, goes as an empty string, so no
            // picture is shown.
            m_controls->setDisplay(track.title.toStdWString(), track.channel.toStdWString(),
                                   webPicture
                                       ? track.artUrl.toString(QUrl::FullyEncoded).toStdWString()
                                       : std::wstring());
        }
        m_shown = track;
        updateTimeline();
    }

    void updateTimeline()
    {
        // Nothing is sent while the length is unknown (0), so the system never sees a position
        // against a zero length.
        if (m_controls && m_target && m_target->hasTrack() && m_target->track().lengthMs > 0) {
            m_controls->setTimeline(m_target->positionMs(), m_target->track().lengthMs);
        }
    }

    QPointer<MediaControlsTarget> m_target;
    std::unique_ptr<MediaTransportControls> m_controls;
    bool m_unavailable = false;
    bool m_hadTrack = false;
    MediaTrack m_shown;
};

} // namespace

std::unique_ptr<QObject> publishWindowsMediaControls(MediaControlsTarget *target)
{
    // A null target gives null. A system without controls also gives null. A missing window still
    // returns the object, which attaches on a later change.
    if (!target) {
        return nullptr;
    }
    auto controls = std::make_unique<WindowsMediaControls>(target);
    if (!controls->attach()) {
        return nullptr;
    }
    return controls;
}

} // namespace videos
