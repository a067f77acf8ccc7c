// Panning the Home grid magnified 4x, frame by frame: frames over budget against the same
// pan at 1x (where the view does not move, so each frame only redraws the grid), in one run.
//
// The app runs in this process against the local suite server. Every frame hands the zoom
// viewer the next step of one fixed path that sweeps the magnified grid across and down
// and back; the rounds alternate 1x and 4x, so thumbnails arriving late and the rest of the
// machine weigh on both alike.
#include "app/zoom_viewer.h"
#include "app_child.h"
#include "bench_runs.h"
#include "frame_pacer.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QtMath>

namespace {

constexpr int kFrames = 600;
constexpr int kRounds = 3;
constexpr qreal kScale = 4.0;

// Where the path puts the view's offset at frame `k`, at 4x in a window of `size`: both
// axes swing between the edges at different periods.
QPointF pathAt(int k, QSizeF size)
{
    const qreal span = kScale - 1;
    return {-size.width() * span * (0.5 - 0.5 * qCos(2 * M_PI * k / 300.0)),
            -size.height() * span * (0.5 - 0.5 * qCos(2 * M_PI * k / 220.0))};
}

FrameCount pan(QQuickWindow &window, videos::ZoomViewer &viewer, qreal scale)
{
    viewer.reset();
    viewer.zoomBy(scale, QPointF(0, 0));
    int k = 0;
    const QSizeF size = viewer.size();
    const FrameCount count = paceFrames(window, kFrames, [&] {
        const QPointF step = pathAt(k + 1, size) - pathAt(k, size);
        viewer.panBy(step.x(), step.y());
        ++k;
        return true;
    });
    viewer.reset();
    return count;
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
    QQuickItem *grid = nullptr;
    const bool settled = waitUntil(
        [&] {
            grid = window.findChild<QQuickItem *>(QStringLiteral("feedGrid"));
            return grid && grid->isVisible() && grid->property("count").toInt() > 0;
        },
        60000);
    auto *viewer = window.findChild<videos::ZoomViewer *>(QStringLiteral("vesk-zoom"));
    if (!settled || !viewer) {
        out << "the Home grid or the zoom viewer did not show\n";
        return 1;
    }

    FrameCount plain, magnified;
    for (int round = 0; round < kRounds; ++round) {
        const FrameCount a = pan(window, *viewer, 1.0);
        const FrameCount b = pan(window, *viewer, kScale);
        if (a.frames == 0 || b.frames == 0) {
            out << "a pan did not run\n";
            return 1;
        }
        plain.frames += a.frames;
        plain.over += a.over;
        magnified.frames += b.frames;
        magnified.over += b.over;
    }
    out << "at 1x: " << plain.over << " of " << plain.frames << " frames over budget\n";
    out << "at 4x: " << magnified.over << " of " << magnified.frames << " frames over budget\n";
    // One added to both sides, so a baseline without drops still gives a number.
    const double ratio = (magnified.over + 1.0) / (plain.over + 1.0);
    out << "ratio zoom_pan " << QString::number(ratio, 'f', 2) << " (target <= 1.2)\n";
    return 0;
}
