// Which player a play record gets, what the outside panel opens and says, and which
// addresses may leave the app.
#include "api/api.h"
#include "app/messages.h"
#include "components/player_box.h"
#include "legal/browser_launcher.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace videos;

class TstPlayerBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data();
    void choice();
    void youTubeButton_data();
    void youTubeButton();
    void openExternal_data();
    void openExternal();
    // Puts an empty browser opener back after each test, so the opener lambda from openExternal,
    // which captures that test's locals by reference, does not stay installed after those locals
    // are gone.
    void cleanup() { setBrowserOpener({}); }
};

void TstPlayerBox::choice_data()
{
    QTest::addColumn<QByteArray>("play");
    QTest::addColumn<QString>("thumb");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("poster");
    using Kind = PlayerChoice::Kind;
    // This base is the same address the Api is built with in choice(), so relative urls and
    // posters are expected to come back joined onto it.
    const QString base = QStringLiteral("http://videos.test");
    // A relative file url, such as "/media/a.mp4", is resolved against the Api base; with no
    // thumbnail the poster stays empty.
    QTest::newRow("file") << QByteArray(R"({"type":"file","url":"/media/a.mp4"})") << QString()
                          << int(Kind::File) << base + "/media/a.mp4" << QString();
    // A record with no type is played as a file, and an absolute url is kept exactly as given.
    QTest::newRow("no type means file")
        << QByteArray(R"({"url":"https://cdn.test/a.webm"})") << QString() << int(Kind::File)
        << QStringLiteral("https://cdn.test/a.webm") << QString();
    // A file record with an empty url is not playable in the app, so its embed_url is opened
    // outside, and the relative thumb "/t.jpg" becomes base + "/t.jpg".
    QTest::newRow("file without url opens its embed outside")
        << QByteArray(R"({"type":"file","url":"","embed_url":"https://page.test/e/1"})")
        << QStringLiteral("/t.jpg") << int(Kind::Outside) << QStringLiteral("https://page.test/e/1")
        << base + "/t.jpg";
    // With an id, the YouTube watch page is built from the id and the embed_url is ignored; an
    // absolute thumbnail is kept as is.
    QTest::newRow("youtube with id opens its watch page")
        << QByteArray(
               R"({"type":"youtube","id":"abc","embed_url":"https://www.youtube.com/embed/abc"})")
        << QStringLiteral("https://img.test/t.jpg") << int(Kind::Outside)
        << QStringLiteral("https://www.youtube.com/watch?v=abc")
        << QStringLiteral("https://img.test/t.jpg");
    QTest::newRow("youtube without id opens the embed")
        << QByteArray(
               R"({"type":"youtube","embed_url":"https://www.youtube-nocookie.com/embed/x"})")
        << QString() << int(Kind::Outside)
        << QStringLiteral("https://www.youtube-nocookie.com/embed/x") << QString();
    QTest::newRow("vimeo with id")
        << QByteArray(
               R"({"type":"vimeo","id":"77","embed_url":"https://player.vimeo.com/video/77"})")
        << QString() << int(Kind::Outside) << QStringLiteral("https://vimeo.com/77") << QString();
    // Even with an id, a YouTube record without embed_url is unplayable, so embed_url is required
    // before the outside player is chosen.
    QTest::newRow("youtube without embed cannot play")
        << QByteArray(R"({"type":"youtube","id":"abc"})") << QString() << int(Kind::Unplayable)
        << QString() << QString();
    QTest::newRow("native") << QByteArray(R"({"type":"native"})") << QString()
                            << int(Kind::Unplayable) << QString() << QString();
    // A type that is a number, not text, makes the record unplayable instead of counting as a
    // missing type.
    QTest::newRow("a type that is not a word")
        << QByteArray(R"({"type":7,"url":"/media/a.mp4"})") << QString() << int(Kind::Unplayable)
        << QString() << QString();
}

void TstPlayerBox::choice()
{
    QFETCH(QByteArray, play);
    QFETCH(QString, thumb);
    QFETCH(int, kind);
    QFETCH(QString, url);
    QFETCH(QString, poster);
    // The manager exists only so the Api can be built; these rows check the choice and never read
    // anything from the client.
    QNetworkAccessManager client;
    const Api api(QStringLiteral("http://videos.test"), &client);
    const PlayerChoice choice =
        choosePlayer(Play::fromJson(Json::parse(play.toStdString())), thumb, api);
    QCOMPARE(int(choice.kind), kind);
    QCOMPARE(choice.url, url);
    QCOMPARE(choice.poster, poster);
}

void TstPlayerBox::youTubeButton_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("youTube");
    // Both the youtube.com watch form and the youtu.be short form count as YouTube addresses.
    QTest::newRow("watch page") << QStringLiteral("https://www.youtube.com/watch?v=abc") << true;
    QTest::newRow("short link") << QStringLiteral("https://youtu.be/abc") << true;
    QTest::newRow("vimeo") << QStringLiteral("https://vimeo.com/77") << false;
    QTest::newRow("another page") << QStringLiteral("https://page.test/e/1") << false;
}

void TstPlayerBox::youTubeButton()
{
    QFETCH(QString, url);
    QFETCH(bool, youTube);
    QCOMPARE(isYouTubeAddress(url), youTube);
}

void TstPlayerBox::openExternal_data()
{
    // systemAgrees is the answer the fake opener gives, reachesSystem says whether the opener
    // should be called at all, and handedOver is what openExternal must return.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("systemAgrees");
    QTest::addColumn<bool>("reachesSystem");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("https") << QStringLiteral("https://www.youtube.com/watch?v=abc") << true << true
                           << true;
    QTest::newRow("http") << QStringLiteral("http://page.test/e/1") << true << true << true;
    // The address passes the checks and reaches the opener, but the opener refuses it, so
    // openExternal returns false and shows the failure message.
    QTest::newRow("the system cannot open it")
        << QStringLiteral("https://page.test/e/1") << false << true << false;
    // Schemes other than http and https are turned away before the opener is called.
    QTest::newRow("another scheme")
        << QStringLiteral("file:///etc/passwd") << true << false << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << true << false << false;
    // A malformed address is rejected before it reaches the opener, although its scheme is http.
    QTest::newRow("not an address")
        << QStringLiteral("http://exa mple.com/%%") << true << false << false;
    QTest::newRow("empty") << QString() << true << false << false;
}

void TstPlayerBox::openExternal()
{
    QFETCH(QString, url);
    QFETCH(bool, systemAgrees);
    QFETCH(bool, reachesSystem);
    QFETCH(bool, handedOver);
    QList<QUrl> opened;
    // The fake opener records each address it is given and answers with this row's systemAgrees.
    setBrowserOpener([&](const QUrl &address) {
        opened << address;
        return systemAgrees;
    });
    // The spy counts Messages::shown emissions: no message on success, and exactly one on any
    // failure, whether the failure came from the checks or from the system.
    QSignalSpy messages(&Messages::instance(), &Messages::shown);
    QCOMPARE(videos::openExternal(url), handedOver);
    QCOMPARE(messages.size(), handedOver ? 0 : 1);
    if (!handedOver) {
        // The first argument of the first emission is the text shown to the user.
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Could not open the link."));
    }
    QCOMPARE(opened.size(), reachesSystem ? 1 : 0);
}

QTEST_GUILESS_MAIN(TstPlayerBox)
#include "tst_player_box.moc"
