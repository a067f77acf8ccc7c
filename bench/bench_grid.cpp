// A scripted flick through 10,000 cards, frame by frame: dropped frames of the real card
// grid over the same grid of plain rectangles, in one run.
#include "components/video_card_model.h"

#include "app/look.h"
#include "frame_pacer.h"
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

using namespace videos;

namespace {

// Fixed at 10,000 so every run flicks through the same model.
constexpr int kCards = 10000;
// Caps the frames paced per flick, and sets how finely the scroll length is split into steps.
constexpr int kMaxFrames = 1200;

// Fields repeat on small cycles: 40 channels, every 9th card short, every 50th live, every 11th
// AI-made, every 6th resumed at 30. Creation times step back an hour per card over 5,000 hours.
QList<VideoCard> syntheticCards()
{
    QList<VideoCard> cards;
    cards.reserve(kCards);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kCards; ++i) {
        VideoCard c;
        c.id = i + 1;
        c.title =
            QStringLiteral("Evening raga %1 — live from the riverside ghats, with tabla and flute")
                .arg(i);
        c.channel = QStringLiteral("Sangeet Sabha %1").arg(i % 40);
        c.owner = QStringLiteral("sabha%1").arg(i % 40);
        c.duration = QStringLiteral("%1:%2").arg(i % 60).arg(10 + i % 50);
        c.views = 1234ll * i;
        c.createdAt = now.addSecs(-3600ll * (i % 5000));
        c.isShort = i % 9 == 0;
        c.isLive = i % 50 == 0;
        c.aiMade = i % 11 == 0;
        c.resume = i % 6 == 0 ? 30 : 0;
        cards.append(c);
    }
    return cards;
}

// %1 takes the delegate text. At the 1280-pixel window, columns = ceil(1288 / 448) = 3, so
// cellWidth ≈ 426.7 and cellHeight = (426.7 - 8) * 9 / 16 + 112 ≈ 347.5.
const char *kGrid = R"(
import QtQuick
import Videos
GridView {
    anchors.fill: parent
    model: cards
    readonly property int columns: Math.max(1, Math.ceil((width + 8) / (440 + 8)))
    cellWidth: width / columns
    cellHeight: (cellWidth - 8) * 9 / 16 + 112
    cacheBuffer: 600
    delegate: %1
})";

// The required properties are filled from the model's roles of the same names; the four thumbnail
// values are passed on to `thumb`.
const char *kCardDelegate = R"(VideoCardTile {
        required property string title
        required property string meta
        required property string avatarInitial
        required property bool aiMade
        required property string duration
        required property bool isLive
        required property bool isShort
        required property real resumeFraction
        width: GridView.view.cellWidth - 8
        height: GridView.view.cellHeight - 6
        clip: true
        thumb.duration: duration
        thumb.isLive: isLive
        thumb.isShort: isShort
        thumb.resumeFraction: resumeFraction
    })";

// Same cell size as the card delegate, so only the cost of building and drawing a delegate differs
// between the two runs.
const char *kRectDelegate = R"(Rectangle {
        width: GridView.view.cellWidth - 8
        height: GridView.view.cellHeight - 6
        radius: 14
        color: "#172036"
    })";

// Each call builds a new window and grid on the shared engine and model, and deletes the grid
// before returning.
FrameCount flick(QQmlEngine &engine, VideoCardModel &model, const char *delegate)
{
    QQuickWindow window;
    window.resize(1280, 720);
    engine.rootContext()->setContextProperty(QStringLiteral("cards"), &model);
    QQmlComponent component(&engine);
    component.setData(QString::fromLatin1(kGrid).arg(QLatin1String(delegate)).toUtf8(),
                      QUrl(QStringLiteral("qrc:/bench/Grid.qml")));
    auto *grid = qobject_cast<QQuickItem *>(component.create());
    if (!grid) {
        QTextStream(stderr) << component.errorString();
        return {};
    }
    grid->setParentItem(window.contentItem());
    window.show();

    // Zero means the scroll length has not been measured yet. Example: 3,334 rows of 347.5 px is
    // about 1,158,600 px, less 720 px of view; divided by 1,200 frames that gives about 965 px per
    // frame, above the 600 px floor.
    double step = 0;
    const FrameCount result = paceFrames(window, kMaxFrames, [&] {
        if (step == 0) { // the first frame: the grid is laid out now
            const double extent = grid->property("contentHeight").toDouble() - grid->height();
            step = std::max(600.0, extent / kMaxFrames);
        }
        const double next = grid->property("contentY").toDouble() + step;
        const double end = grid->property("contentHeight").toDouble() - grid->height();
        // The callback stops the flick before a step would reach the end of the content.
        if (next >= end) {
            return false;
        }
        grid->setProperty("contentY", next);
        return true;
    });
    delete grid;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    videos::installLook();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    VideoCardModel model;
    model.append(syntheticCards());

    QTextStream out(stdout);
    // Rectangles run first, then cards, on the same model and engine.
    const FrameCount rects = flick(engine, model, kRectDelegate);
    const FrameCount cards = flick(engine, model, kCardDelegate);
    // A side with no frames counted gives no ratio to report.
    if (rects.frames == 0 || cards.frames == 0) {
        out << "a grid did not run\n";
        return 1;
    }
    out << "plain rectangles: " << rects.over << " of " << rects.frames << " frames over budget\n";
    out << "video cards: " << cards.over << " of " << cards.frames << " frames over budget\n";
    // One added to both sides, so a baseline without drops still gives a number.
    const double ratio = (cards.over + 1.0) / (rects.over + 1.0);
    // Example: 5 dropped card frames against 0 dropped rectangle frames gives 6 / 1 = 6.00.
    out << "ratio grid_dropped_frames " << QString::number(ratio, 'f', 2) << " (target <= 1.1)\n";
    return 0;
}
