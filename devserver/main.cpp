// videos-devserver: the local suite server with demo data and faults on demand.
#include "dev_server.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char **argv)
{
    // Thumbnails and avatars are drawn with fonts: a GUI application, without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes after qputenv so that the offscreen platform is in place when the application object
    // picks its platform plugin.
    QGuiApplication app(argc, argv);
    // Set before the options are built: the default data folder from writableLocation depends on
    // the application name.
    QCoreApplication::setApplicationName(QStringLiteral("videos-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local suite server for Videos."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("N"), QStringLiteral("8480"));
    const QCommandLineOption data(
        QStringLiteral("data"), QStringLiteral("Folder for the database and media."),
        QStringLiteral("DIR"),
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    const QCommandLineOption reset(
        QStringLiteral("reset"), QStringLiteral("Forget all state and seed the demo data again."));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Faults for every request, e.g. latency=500,status=503."),
        QStringLiteral("SPEC"));
    const QCommandLineOption maxUpload(QStringLiteral("max-upload-mb"),
                                       QStringLiteral("Largest upload accepted."),
                                       QStringLiteral("MB"), QStringLiteral("2048"));
    const QCommandLineOption mediaCache(
        QStringLiteral("media-cache"),
        QStringLiteral("Folder where generated demo media is kept across resets."),
        QStringLiteral("DIR"));
    const QCommandLineOption readTimeout(
        QStringLiteral("read-timeout-ms"),
        QStringLiteral("Time for a request head, and longest pause in a body."),
        QStringLiteral("MS"), QStringLiteral("30000"));
    const QCommandLineOption idleTimeout(
        QStringLiteral("idle-timeout-ms"),
        QStringLiteral("Time a connection may sit between requests."), QStringLiteral("MS"),
        QStringLiteral("60000"));
    const QCommandLineOption tamperUpdates(
        QStringLiteral("tamper-update"),
        QStringLiteral("Serve update packages with one byte changed, so that their digest no "
                       "longer matches the registry's."));
    const QCommandLineOption livekitUrl(
        QStringLiteral("livekit-url"),
        QStringLiteral("A LiveKit server for live streams, as clients reach it (ws://host:port)."),
        QStringLiteral("URL"));
    const QCommandLineOption livekitKey(QStringLiteral("livekit-key"),
                                        QStringLiteral("The LiveKit server's API key."),
                                        QStringLiteral("KEY"));
    const QCommandLineOption livekitSecret(
        QStringLiteral("livekit-secret-file"),
        QStringLiteral("File holding the API secret (else $VIDEOS_LIVEKIT_SECRET)."),
        QStringLiteral("FILE"));
    const QCommandLineOption placements(
        QStringLiteral("placements"),
        QStringLiteral("The maker's placements: \"day\" (one strip and one popup, as on a real "
                       "day), \"all\" (every layout in each position) or \"none\"."),
        QStringLiteral("SET"), QStringLiteral("day"));
    parser.addOptions({port, data, reset, fault, maxUpload, mediaCache, readTimeout, idleTimeout,
                       tamperUpdates, livekitUrl, livekitKey, livekitSecret, placements});
    // Handles --help and unknown options itself, printing and exiting before any of the values
    // below are read.
    parser.process(app);

    devserver::Options options;
    // toUInt() gives 0 for text that is not a number, which here means a free port is picked.
    options.port = quint16(parser.value(port).toUInt());
    options.dataDir = parser.value(data);
    options.reset = parser.isSet(reset);
    // Clamped to at least 1 MB, so "0", a negative number or text that is not a number all become
    // 1.
    options.maxUploadMb = std::max<qint64>(1, parser.value(maxUpload).toLongLong());
    // The default is a sibling of the data folder: "--data /tmp/v" gives "/tmp/v-media".
    options.mediaCache = parser.isSet(mediaCache) ? parser.value(mediaCache)
                                                  : options.dataDir + QStringLiteral("-media");
    // Both timeouts are clamped to at least 1 ms the same way, since toInt() gives 0 for text that
    // is not a number.
    options.readTimeoutMs = std::max(1, parser.value(readTimeout).toInt());
    options.idleTimeoutMs = std::max(1, parser.value(idleTimeout).toInt());
    // "day" assigns nothing and leaves options.placements as Options holds it; any other word is a
    // usage error.
    const QString placementSet = parser.value(placements);
    if (placementSet == QLatin1String("none")) {
        options.placements = devserver::PlacementSet::None;
    } else if (placementSet == QLatin1String("all")) {
        options.placements = devserver::PlacementSet::All;
    } else if (placementSet != QLatin1String("day")) {
        QTextStream(stderr) << "--placements takes day, all or none\n";
        // Usage errors end with exit code 2, a server that fails to start with 1.
        return 2;
    }
    options.tamperUpdates = parser.isSet(tamperUpdates);
    // The key and secret options are read only together with --livekit-url; without it they are
    // ignored.
    if (parser.isSet(livekitUrl)) {
        // The secret never goes on the command line, where every user of the machine sees it.
        QString secret = qEnvironmentVariable("VIDEOS_LIVEKIT_SECRET");
        // A secret file, when given, replaces the environment variable; trimming drops the
        // trailing newline most files end with.
        if (parser.isSet(livekitSecret)) {
            QFile file(parser.value(livekitSecret));
            if (!file.open(QIODevice::ReadOnly)) {
                QTextStream(stderr) << "cannot read " << parser.value(livekitSecret) << "\n";
                return 2;
            }
            secret = QString::fromUtf8(file.readAll()).trimmed();
        }
        options.mediaServer = {parser.value(livekitUrl), parser.value(livekitKey), secret};
        // The whole media server setting is refused when enabled() reports it incomplete, rather
        // than starting without it.
        if (!options.mediaServer.enabled()) {
            QTextStream(stderr) << "--livekit-url needs --livekit-key and a secret\n";
            return 2;
        }
    }
    if (parser.isSet(fault)) {
        // parse() yields no plan for a spec it does not understand, and that stops the program
        // before the server exists.
        const auto plan = devserver::FaultPlan::parse(parser.value(fault));
        if (!plan) {
            QTextStream(stderr) << "unknown fault: " << parser.value(fault) << "\n";
            return 2;
        }
        options.faults = *plan;
    }

    devserver::DevServer server(options);
    // start() reports failure itself; only the exit code is set here.
    if (!server.start()) {
        return 1;
    }
    // The first line tells scripts and tests where to connect.
    QTextStream(stdout) << "listening on http://127.0.0.1:" << server.port() << Qt::endl;
    return app.exec();
}
