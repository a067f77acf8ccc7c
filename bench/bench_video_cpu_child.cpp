// One measured playback for bench_video_cpu: the app's file player, controls and all, in a
// 1280 × 720 window, playing the URL given to its end. Exits 0 at the end, 1 when the file
// cannot be played and 2 when it did not end within two minutes.
#include "app/look.h"
#include "media/file_player.h"
#include "media/media_framework.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

using videos::FilePlayer;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    videos::installLook();
    videos::MediaFramework::instance().start();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.setGeometry(10, 10, 1280, 720);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Videos\nFilePlayer { }", QUrl());
    auto *view = qobject_cast<QQuickItem *>(component.beginCreate(engine.rootContext()));
    if (!view) {
        return 1;
    }
    view->setProperty("source", QUrl(app.arguments().value(1)));
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    component.completeCreate();

    auto *player = view->property("controller").value<FilePlayer *>();
    bool played = false;
    QObject::connect(player, &FilePlayer::valueChanged, &app, [&] {
        played = played || player->playing();
        if (played && !player->playing()) {
            app.exit(0); // the end: playback stopped by itself
        }
    });
    QObject::connect(player, &FilePlayer::statusChanged, &app, [&] {
        if (player->status() != FilePlayer::Status::Ready &&
            player->status() != FilePlayer::Status::Opening) {
            app.exit(1);
        }
    });
    QTimer::singleShot(120000, &app, [&app] { app.exit(2); });
    window.show();
    const int code = app.exec();
    delete view;
    return code;
}
