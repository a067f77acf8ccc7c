#include "run_videos_app.h"

#include "components/now_playing.h"
#include "i18n/i18n.h"
#include "image_cache.h"
#include "live/live_engines.h"
#include "network_proxy.h"
#include "platform/media_controls.h"
#include "store/preferences.h"
#include "store/session.h"
#include "videos_app.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcApp, "videos.app", QtInfoMsg)

namespace videos {

namespace {

void installTranslator(QQmlEngine &engine)
{
    static auto *translator = new CatalogTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
    // A language change re-translates every qsTr of the open screens in place.
    QObject::connect(&I18n::instance(), &I18n::appLangChanged, &engine, &QQmlEngine::retranslate,
                     Qt::UniqueConnection);
}

// Qt Quick sizes its texture atlas by the window's pixels (8 MB for 1280x720, 64 MB at 4K)
// and keeps all of it resident from the first picture. A small one still batches icons,
// avatars and badges; thumbnails get textures of their own, each the size it shows at.
void keepTextureAtlasSmall()
{
    for (const char *side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(side)) {
            qputenv(side, "512");
        }
    }
}

} // namespace

bool runVideosApp(QQmlEngine &engine, QQuickWindow &window, const AppStartOptions &options)
{
    keepTextureAtlasSmall();
    I18n::instance().initI18n(&Preferences::shared(), options.catalogPath);
    installTranslator(engine);
    useNetworkProxy(Preferences::shared()); // before the first connection, images included

    VideosApp::instance().api(); // the shared objects exist before the first screen asks
    VideosApp::instance().videos();
    Session::instance().init(); // restores the sign-in while the first frames are drawn
    installLiveEngines();
    VideosApp::instance().places();

    static ImageCacheFactory images(ImageCacheFactory::defaultDirectory());
    engine.setNetworkAccessManagerFactory(&images);
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Videos/app/Root.qml")));
    QObject *created = component.create();
    auto *root = qobject_cast<QQuickItem *>(created);
    if (!root) {
        qCCritical(lcApp).noquote()
            << "the root screen could not be created:" << component.errorString();
        delete created;
        return false;
    }
    root->setParentItem(window.contentItem());
    root->setParent(&window);
    // The desktop's media widget and media keys drive the run's player.
    if (std::unique_ptr<QObject> controls = publishMediaControls(&NowPlaying::instance())) {
        controls.release()->setParent(&window);
    }
    return true;
}

} // namespace videos
