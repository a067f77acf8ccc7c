// Switching a playing video between the watch page and the mini player and back, against
// the same length of steady playback, half on the page and half in the mini player (the
// two draw at different costs), in one run: frames shown.
//
// The app runs in this process against the local suite server. A frame counts as shown
// when a window presents it: at each frame swap of the main window or the mini player, the
// video item that draws the player there holds a picture it did not hold at the last swap.
// Each switching round leaves the page as Back does (the video goes on in the mini player)
// and comes back as the mini player's button does (the page is built anew and takes the
// player over). Rounds alternate, so load on the machine weighs on both alike.
#include "api/models.h"
#include "app/navigator.h"
#include "app_child.h"
#include "bench_runs.h"
#include "components/now_playing.h"
#include "components/video_item.h"

#include <QGuiApplication>
#include <QQuickItem>

using videos::FilePlayer;
using videos::NowPlaying;

namespace {

constexpr int kRounds = 3;
constexpr int kPlayMs = 8000;
constexpr int kSwitchEveryMs = 2000;
// How long the steady round lets the mini player settle before counting it.
constexpr int kSettleMs = 1000;

QQuickWindow *miniWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("miniPlayer")) {
            return qobject_cast<QQuickWindow *>(window);
        }
    }
    return nullptr;
}

// Frames shown by the video items that draw the run's player, in every window.
class ShownFrames : public QObject
{
public:
    void watch(QQuickWindow *window)
    {
        if (window && !m_watched.contains(window)) {
            m_watched.append(window);
            connect(window, &QQuickWindow::frameSwapped, this, [this, window] { swapped(window); });
        }
    }
    void reset() { m_shown = 0; }
    int shown() const { return m_shown; }

private:
    void swapped(QQuickWindow *window)
    {
        FilePlayer *player = NowPlaying::instance().player();
        if (!player || !window->isVisible()) {
            return;
        }
        if (videos::VideoItem *item = drawing(window->contentItem(), player->videoSink())) {
            // The last frame is kept, so a new one cannot reuse its address.
            const videos::VideoFrame frame = item->videoSink()->frame();
            if (frame.isValid() && frame.key() != m_last.key()) {
                m_last = frame;
                ++m_shown;
            }
        }
    }

    // The shown video item under `under` that draws from `sink`.
    static videos::VideoItem *drawing(QQuickItem *under, videos::VideoSink *sink)
    {
        for (QQuickItem *child : under->childItems()) {
            if (!child->isVisible()) {
                continue;
            }
            auto *item = qobject_cast<videos::VideoItem *>(child);
            if (item && item->videoSink() == sink) {
                return item;
            }
            if (videos::VideoItem *found = drawing(child, sink)) {
                return found;
            }
        }
        return nullptr;
    }

    QList<QQuickWindow *> m_watched;
    videos::VideoFrame m_last;
    int m_shown = 0;
};

QQuickItem *topScreen(QQuickWindow &window)
{
    auto *stack = window.findChild<QQuickItem *>(QStringLiteral("navigator"));
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

bool onWatchPage(QQuickWindow &window)
{
    QQuickItem *top = topScreen(window);
    return top && top->objectName() == QLatin1String("watchScreen") &&
           top->findChild<QQuickItem *>(QStringLiteral("filePlayer"));
}

// Opens the demo video's page and waits until it plays from the start (the app resumes
// where the last round closed it).
bool openPlaying(QQuickWindow &window)
{
    NowPlaying::instance().closePlayer();
    videos::VideoCard card;
    card.id = 9;
    card.src = QStringLiteral("up");
    videos::Navigator::instance().openVideo(QVariant::fromValue(card));
    const auto playing = [&] {
        FilePlayer *player = NowPlaying::instance().player();
        return onWatchPage(window) && player && player->playing() && !NowPlaying::instance().mini();
    };
    if (!waitUntil(playing, 60000)) {
        return false;
    }
    NowPlaying::instance().player()->seek(0);
    return waitUntil(
        [&] {
            const qint64 at = NowPlaying::instance().player()->position();
            return playing() && at > 500 && at < 3000;
        },
        60000);
}

void leavePage(QQuickWindow &window)
{
    if (QQuickItem *page = topScreen(window)) {
        videos::Navigator::instance().close(page->property("requestId").toInt());
    }
}

// Runs the event loop until `clock` reaches `ms`; the mini player's window is watched as
// soon as it exists.
void playUntil(const QElapsedTimer &clock, qint64 ms, ShownFrames &frames)
{
    waitUntil(
        [&] {
            frames.watch(miniWindow());
            return clock.elapsed() >= ms;
        },
        int(ms - clock.elapsed()) + 1000, 5);
}

// kPlayMs of playback, half on the page and half in the mini player: switched every
// kSwitchEveryMs (page, mini player, page, mini player) on a fixed clock, or steady, where
// each half is counted on its own, away from the one switch between them. The frames
// shown; -1 when playback did not go as planned.
int play(QQuickWindow &window, ShownFrames &frames, bool switching, QTextStream &out)
{
    if (!openPlaying(window)) {
        out << "the video's page did not start playing\n";
        return -1;
    }
    int moves = 0;
    QMetaObject::Connection counting =
        QObject::connect(&NowPlaying::instance(), &NowPlaying::hostChanged, [&moves] { ++moves; });
    QElapsedTimer clock;
    clock.start();
    frames.reset();
    int shown = 0;
    if (switching) {
        for (int part = 1; part < kPlayMs / kSwitchEveryMs; ++part) {
            playUntil(clock, qint64(part) * kSwitchEveryMs, frames);
            if (part % 2 == 1) {
                leavePage(window);
            } else {
                QMetaObject::invokeMethod(miniWindow(), "backToPage");
            }
        }
        playUntil(clock, kPlayMs, frames);
        shown = frames.shown();
    } else {
        playUntil(clock, kPlayMs / 2, frames);
        shown = frames.shown();
        leavePage(window);
        playUntil(clock, kPlayMs / 2 + kSettleMs, frames);
        frames.reset();
        playUntil(clock, kPlayMs + kSettleMs, frames);
        shown += frames.shown();
    }
    QObject::disconnect(counting);
    FilePlayer *player = NowPlaying::instance().player();
    const int wantedMoves = switching ? kPlayMs / kSwitchEveryMs - 1 : 1;
    const bool asPlanned =
        player && player->playing() && player->retries() == 0 && moves >= wantedMoves;
    if (!asPlanned) {
        out << "playback stopped or restarted, or the player did not move as planned (player "
            << (player != nullptr) << ", playing " << (player && player->playing()) << ", retries "
            << (player ? player->retries() : -1) << ", moves " << moves << ")\n";
    }
    leavePage(window);
    NowPlaying::instance().closePlayer();
    return asPlanned ? shown : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    AppOnLocalServer shown;
    if (!shown.show(out)) {
        return 1;
    }
    QQuickWindow &window = shown.window;
    if (!waitUntil([&] { return topScreen(window) != nullptr; }, 60000)) {
        out << "the app did not show its first screen\n";
        return 1;
    }
    ShownFrames frames;
    frames.watch(&window);

    int steady = 0;
    int switching = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int a = play(window, frames, false, out);
        const int b = play(window, frames, true, out);
        if (a <= 0 || b <= 0) {
            out << "a playback did not run as planned\n";
            return 1;
        }
        out << "round " << round + 1 << ": steady " << a << " frames shown, switching " << b
            << "\n";
        out.flush();
        steady += a;
        switching += b;
    }
    out << "steady playback: " << steady << " frames shown\n";
    out << "page to mini player and back every " << kSwitchEveryMs << " ms: " << switching
        << " frames shown\n";
    // Frames lost to the switches show as fewer frames for the same time.
    const double ratio = double(steady) / switching;
    out << "ratio mini_player " << QString::number(ratio, 'f', 2) << " (target <= 1.2)\n";
    return 0;
}
