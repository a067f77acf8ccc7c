// One measured playback: the app's file player on the URL given, into a video sink,
// until the sink holds its first frame. Prints "first frame" then and exits 0; exits 1
// when the file cannot be played and 2 when nothing came in a minute.
//
// The process holds what the player is made of, the media library in a Qt event loop,
// as gst-launch holds playbin in GLib's: the frame lands on a sink on the main thread, as
// in the app. The app's window and the rest of its libraries are measured from the app's
// own start (bench_startup, bench_playback_watch).
#include "media/file_player.h"
#include "media/media_framework.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

using videos::FilePlayer;
using videos::VideoSink;

int main(int argc, char **argv)
{
    // clipvane starts GStreamer with its window, so it is up before any video opens; here it
    // starts with the process, beside the player's own start.
    videos::MediaFramework::instance().start();
    QCoreApplication app(argc, argv);
    FilePlayer player;
    player.setSource(QUrl(app.arguments().value(1)));

    // The order of the app's player view: the stream starts, then the video output is made.
    player.start();
    VideoSink sink;
    QObject::connect(&sink, &VideoSink::frameChanged, &app, [&app] {
        QTextStream(stdout) << "first frame" << Qt::endl;
        app.exit(0);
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
