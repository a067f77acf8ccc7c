// One measured playback: the app's file player on the URL given, into a video sink,
// until the sink holds its first frame. Prints "first frame" then and exits 0; exits 1
// when the file cannot be played and 2 when nothing came in a minute.
#include "components/file_player.h"

#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

using videos::FilePlayer;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    FilePlayer player;
    player.setSource(QUrl(app.arguments().value(1)));

    // The order of the app's player view: the stream starts, then the video output is made.
    player.start();
    QVideoSink sink;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &app, [&app](const QVideoFrame &frame) {
        if (frame.isValid()) {
            QTextStream(stdout) << "first frame" << Qt::endl;
            app.exit(0);
        }
    });
    player.setVideoSink(&sink);
    QObject::connect(&player, &FilePlayer::statusChanged, &app, [&] {
        if (player.status() == FilePlayer::Status::Failed) {
            app.exit(1);
        }
    });
    QTimer::singleShot(60000, &app, [&app] { app.exit(2); });
    return app.exec();
}
