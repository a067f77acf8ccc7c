// live_peer: one headless participant of a live stream, for the browser interop tests and
// the live benchmarks.
//
//   live_peer --server http://127.0.0.1:PORT --video ID [--user NAME] [--seconds N]
//             [--loopback]
//   live_peer --room ws://HOST:PORT --token JWT [--host] [--seconds N]
//
// The first form takes its ticket from the local server (mesh or media-server mode, as the
// server says); the second joins a LiveKit room directly.
//
// Signed in as the stream's owner (--user, password in VIDEOS_PASSWORD) it hosts and goes
// live at once with the synthetic source; signed out it watches. It prints progress lines
// ("state <name>", "viewers <n>", "frames <n>" for frames a viewer's sink took) and exits
// after N seconds, or with 1 as soon as the engine fails. --loopback keeps ICE on 127.0.0.1
// (peers on this machine); without it every interface is offered (a test's veth pair).
#include "live_peer.h"
#include "live/gst_mesh_media.h"
#include "live/sfu_engine.h"
#include "media/video_sink.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

using namespace videos;

namespace {

constexpr int kFramesReportMs = 250;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void say(const QString &line)
{
    out() << line << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("Server URL."),
                                          QStringLiteral("URL"));
    const QCommandLineOption videoOption(QStringLiteral("video"), QStringLiteral("Stream id."),
                                         QStringLiteral("ID"));
    const QCommandLineOption userOption(
        QStringLiteral("user"), QStringLiteral("Sign in as (host)."), QStringLiteral("NAME"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Run time."),
                                           QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption loopbackOption(QStringLiteral("loopback"),
                                            QStringLiteral("ICE on 127.0.0.1 only."));
    const QCommandLineOption roomOption(QStringLiteral("room"),
                                        QStringLiteral("LiveKit server to join directly."),
                                        QStringLiteral("URL"));
    const QCommandLineOption tokenOption(QStringLiteral("token"),
                                         QStringLiteral("Room token (with --room)."),
                                         QStringLiteral("JWT"));
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Publish (with --room)."));
    parser.addOptions({serverOption, videoOption, userOption, secondsOption, loopbackOption,
                       roomOption, tokenOption, hostOption});
    parser.process(app);
    const QString server = parser.value(serverOption);
    const qint64 video = parser.value(videoOption).toLongLong();

    QNetworkAccessManager network;
    QByteArray cookie;
    std::optional<LiveTicket> ticket;
    if (parser.isSet(roomOption)) {
        ticket.emplace();
        ticket->mode = QStringLiteral("sfu");
        ticket->role = parser.isSet(hostOption) ? QStringLiteral("host") : QStringLiteral("viewer");
        ticket->url = parser.value(roomOption);
        ticket->token = parser.value(tokenOption);
    } else if (parser.isSet(userOption)) {
        const auto session = livepeer::signIn(network, server, parser.value(userOption),
                                              qEnvironmentVariable("VIDEOS_PASSWORD"));
        if (!session) {
            say(QStringLiteral("sign-in failed"));
            return 1;
        }
        cookie = *session;
    }
    if (!ticket) {
        ticket = livepeer::fetchTicket(network, server, video, cookie);
    }
    if (!ticket) {
        say(QStringLiteral("no ticket"));
        return 1;
    }
    say(QStringLiteral("ticket ") + ticket->role);

    auto media = std::make_unique<GstMeshMedia>(
        GstMeshMediaOptions{.synthetic = true, .loopbackOnly = parser.isSet(loopbackOption)});
    std::unique_ptr<LiveEngine> made;
    if (ticket->mode == QLatin1String("sfu")) {
        made = std::make_unique<SfuEngine>(*ticket, std::move(media));
    } else {
        made = std::make_unique<MeshEngine>(*ticket, liveSocketBase(QUrl(server)),
                                            livepeer::kLocalStun, std::move(media));
    }
    LiveEngine &engine = *made;
    VideoSink sink;
    qint64 frames = 0;
    if (!engine.isHost()) {
        if (auto *mesh = qobject_cast<MeshEngine *>(&engine)) {
            mesh->setVideoSink(&sink);
        } else if (auto *sfu = qobject_cast<SfuEngine *>(&engine)) {
            sfu->setVideoSink(&sink);
        }
        QObject::connect(&sink, &VideoSink::frameChanged, [&frames] { ++frames; });
    }
    LiveState shown = engine.state();
    int viewers = -1;
    bool wentLive = false;
    QObject::connect(&engine, &LiveEngine::changed, [&] {
        if (engine.state() != shown) {
            shown = engine.state();
            say(QStringLiteral("state ") + livepeer::stateName(shown));
            if (shown == LiveState::Failed) {
                say(QStringLiteral("message ") + engine.message());
                QCoreApplication::exit(1);
            }
        }
        if (engine.viewers() != viewers) {
            viewers = engine.viewers();
            say(QStringLiteral("viewers %1").arg(viewers));
        }
        if (shown == LiveState::Ready && !wentLive) {
            wentLive = true;
            engine.goLive();
        }
    });
    QTimer report;
    qint64 reported = 0;
    QObject::connect(&report, &QTimer::timeout, [&] {
        if (frames != reported) {
            reported = frames;
            say(QStringLiteral("frames %1").arg(frames));
        }
    });
    report.start(kFramesReportMs);
    QTimer::singleShot(parser.value(secondsOption).toInt() * 1000, &app, &QCoreApplication::quit);
    engine.start();
    const int code = app.exec();
    engine.close();
    return code;
}
