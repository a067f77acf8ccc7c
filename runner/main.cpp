// clipvane: opens the main window, starts the UI engine on the application and runs the
// event loop until the window is closed.
#include "arguments.h"
#include "platform_services.h"

#include "app/run_videos_app.h"
#include "media/media_framework.h"
#include "platform/platform_rules.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#ifdef Q_OS_WIN
#include "platform/win/win_com.h"
#include "platform/win/win_console.h"
#include "platform/win/win_window.h"
#include "win/title_bar_filter.h"
#endif

namespace {

// Logical pixels: Qt scales them to the monitor the window opens on.
constexpr videos::platform::PixelRect kLogical = videos::platform::kMainWindowLogical;
constexpr QRect kWindowGeometry(kLogical.x, kLogical.y, kLogical.width, kLogical.height);
const QColor kFirstFrameColor(0x0A, 0x0B, 0x14); // the dark look's backdrop

// The window stays hidden while the root is built and the title bar and icon are set. Qt
// draws only a shown window, so the first frame (the backdrop colour alone) is drawn as it
// appears: no empty window or task-bar button waits for the application.
void showWithFirstFrame(QQuickWindow &window)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [connection] {
        QObject::disconnect(*connection);
        // Ready before the first video is opened, without delaying the first frame.
        videos::MediaFramework::instance().start();
    });
    window.show();
}

} // namespace

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // A GUI program: its output reaches a console only when it was started from one (or
    // runs under a debugger).
    videos::win::attachConsole();
    // Before Qt starts: the system dialogs and media on this thread need the apartment.
    videos::win::ComApartment com;
#endif
    QGuiApplication app(argc, argv);
    clipvane::registerPlatformServices();

    videos::AppStartOptions options;
    options.arguments = clipvane::utf8Arguments(argc, argv);

    QQmlEngine engine;
    QQuickWindow window;
    window.setTitle(QStringLiteral("Videos"));
    window.setGeometry(kWindowGeometry);
    window.setColor(kFirstFrameColor);
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QGuiApplication::quit);

    if (!videos::runVideosApp(engine, window, options)) {
        return 1;
    }
#ifdef Q_OS_WIN
    clipvane::TitleBarFilter titleBar(window);
    app.installNativeEventFilter(&titleBar);
    videos::win::applyProgramIcon(reinterpret_cast<HWND>(window.winId()));
#endif
    showWithFirstFrame(window);
    app.setQuitOnLastWindowClosed(true);
    const int code = app.exec();
    return code == 0 ? 0 : 1;
}
