// The LiveKit signalling messages against bytes made by the protocol's own package
// (@livekit/protocol, as the stand-in server uses it): what we send encodes to exactly those
// bytes, what a server sends decodes with its unknown fields skipped, and broken frames are
// refused without a crash.
#include "live/sfu/sfu_signal.h"

#include <QTest>

using namespace videos::sfu;

namespace {

// One case for what the client sends: the QTest row name, the value, and the hex of the exact
// bytes it must encode to. The same hex is decoded back, so each row checks both directions.
struct RequestRow
{
    const char *name;
    Request value;
    // Lowercase hex, because the test compares it with QByteArray::toHex, which writes lowercase.
    // An uppercase digit here would fail even when the bytes are equal.
    const char *hex;
};

// One case for what a server sends. Its hex may carry fields the decoder skips, so only decoding
// is checked against the hex. Re-encoding is checked through a round trip of the value, never
// against these bytes.
struct ResponseRow
{
    const char *name;
    Response value;
    const char *hex;
};

// A short SDP text shared by the offer and answer rows in both tables.
const QString kSdp = QStringLiteral("v=0\r\n");

// Built once, on the first call, as a function-local static. The _data function and the test both
// index it by position, so a row's place is its identity within a run.
const std::vector<RequestRow> &requests()
{
    static const std::vector<RequestRow> rows{
        {"offer", Offer{kSdp, 1}, "0a100a056f666665721205763d300d0a1801"},
        {"answer", Answer{kSdp, 7}, "12110a06616e737765721205763d300d0a1807"},
        {"trickle to the subscriber",
         Trickle{QStringLiteral(R"({"candidate":"candidate:1 1 UDP 1 10.0.0.1 5000 typ host"})"),
                 Target::Subscriber},
         "1a3e0a3a7b2263616e646964617465223a2263616e6469646174653a3120312055445020312031302e30"
         "2e302e3120353030302074797020686f7374227d1001"},
        {"camera track",
         AddTrack{QStringLiteral("c-v"), QStringLiteral("camera"), TrackKind::Video,
                  TrackSource::Camera, 1280, 720},
         "22170a03632d76120663616d657261180120800a28d0054001"},
        {"microphone track",
         AddTrack{QStringLiteral("c-a"), QStringLiteral("microphone"), TrackKind::Audio,
                  TrackSource::Microphone, 0, 0},
         "22130a03632d61120a6d6963726f70686f6e654002"},
        {"mute", Mute{QStringLiteral("TR_a"), true}, "2a080a0454525f611001"},
        {"leave", Leave{false, 1, 0}, "42021001"},
        {"ping", Ping{1734440000123}, "70fbb4b8a5bd32"},
    };
    return rows;
}

// Builds a video Track with the "camera" name, the boolean field false and an empty mid unless one
// is given. The join row passes mid "1"; the published-track row leaves it empty.
Track video(const char *sid, const char *mid = "")
{
    return {QString::fromLatin1(sid), TrackKind::Video, QStringLiteral("camera"), false,
            QString::fromLatin1(mid)};
}

const std::vector<ResponseRow> &responses()
{
    using State = Participant::State;
    // The join row must stay first, because brokenFramesAreRefused_data cuts its bytes. Kinds the
    // client does not use and the empty frame both decode to Other{} rather than being refused.
    static const std::vector<ResponseRow> rows{
        // Room codecs, permissions, attributes, layers, server info and client
        // configuration are on the wire and skipped.
        {"join",
         Join{QStringLiteral("live-7"),
              {QStringLiteral("PA_me"), QStringLiteral("viewer-1"), State::Joined, {}},
              {{QStringLiteral("PA_host"),
                QStringLiteral("host"),
                State::Active,
                {video("TR_v", "1")}}},
              QStringLiteral("1.8.0"),
              {{{QStringLiteral("stun:10.0.0.1:3478")}, QStringLiteral("u"), QStringLiteral("c")}},
              true,
              15,
              5},
         "0ab5010a1e0a04524d5f3112066c6976652d3718ac023a0b0a09766964656f2f56503812190a0550415f"
         "6d6512087669657765722d31180130055a0208011a420a0750415f686f73741204686f7374180222250a"
         "0454525f7610011a0663616d657261480152031080055a09766964656f2f56503862013168017a060a01"
         "611201622205312e382e302a1a0a127374756e3a31302e302e302e313a333437381201751a0163300142"
         "00500f580562091205312e382e301810"},
        {"subscriber offer", Offer{kSdp, 3}, "1a100a056f666665721205763d300d0a1803"},
        {"publisher answer", Answer{kSdp, 1}, "12110a06616e737765721205763d300d0a1801"},
        {"trickle to the publisher",
         Trickle{QStringLiteral(R"({"candidate":"candidate:2"})"), Target::Publisher},
         "221d0a1b7b2263616e646964617465223a2263616e6469646174653a32227d"},
        {"participant left",
         ParticipantUpdate{
             {{QStringLiteral("PA_x"), QStringLiteral("x"), State::Disconnected, {}}}},
         "2a120a100a0450415f7812017818035004800101"},
        {"update with nobody in it", ParticipantUpdate{}, "2a00"},
        {"track published", TrackPublished{QStringLiteral("c-v"), video("TR_v")},
         "321f0a03632d7612180a0454525f7610011a0663616d65726128800a30d0054801"},
        {"room closed", Leave{false, 5, 0}, "42021005"},
        {"pong", Pong{1734440000123, 0}, "9001fbb4b8a5bd32"},
        {"pong with its ping", Pong{11, 12}, "a20104080b100c"},
        {"track unpublished", TrackUnpublished{QStringLiteral("TR_v")}, "8a01060a0454525f76"},
        {"speakers: a kind we do not use", Other{}, "520f0a0d0a0450415f78150000003f1801"},
        {"refreshed token: a kind we do not use", Other{}, "8201096e65772d746f6b656e"},
        {"empty frame", Other{}, ""},
    };
    return rows;
}

} // namespace

class TstSfuSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestsEncodeAsTheProtocolDoes_data()
    {
        // Only the row index goes through QTest's data table. The test looks the row up in the
        // static table, so the Request and Response values never pass through QTest's data
        // columns.
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < requests().size(); ++i) {
            QTest::newRow(requests()[i].name) << int(i);
        }
    }
    void requestsEncodeAsTheProtocolDoes()
    {
        QFETCH(int, row);
        const RequestRow &r = requests()[size_t(row)];
        // The bytes must match exactly, field order included, not merely decode to an equal value.
        QCOMPARE(encodeRequest(r.value).toHex(), QByteArray(r.hex));
        const std::optional<Request> back = decodeRequest(QByteArray::fromHex(r.hex));
        QVERIFY(back);
        QVERIFY(*back == r.value);
    }

    void responsesDecode_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < responses().size(); ++i) {
            QTest::newRow(responses()[i].name) << int(i);
        }
    }
    void responsesDecode()
    {
        QFETCH(int, row);
        const ResponseRow &r = responses()[size_t(row)];
        const std::optional<Response> decoded = decodeResponse(QByteArray::fromHex(r.hex));
        QVERIFY(decoded);
        // The variant index is compared first, so a wrong message kind shows up as a readable
        // number before the full equality check.
        QCOMPARE(decoded->index(), r.value.index());
        QVERIFY(*decoded == r.value);
        // What a test server sends comes back the same.
        const std::optional<Response> again = decodeResponse(encodeResponse(r.value));
        QVERIFY(again);
        QVERIFY(*again == r.value);
    }

    void brokenFramesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // Taken from row 0 of responses(). Halving the frame and dropping its last byte must both
        // be refused, not read as a shorter join.
        const QByteArray join = QByteArray::fromHex(responses()[0].hex);
        QTest::newRow("join cut short") << join.left(join.size() / 2);
        QTest::newRow("join without its last byte") << join.chopped(1);
        QTest::newRow("length past the end") << QByteArray::fromHex("0aff01");
        // Every 0xff byte has its continuation bit set, so no varint can end within these twelve
        // bytes. That is also more than the ten bytes a 64-bit varint may take.
        QTest::newRow("endless varint") << QByteArray(12, char(0xff));
        QTest::newRow("field number zero") << QByteArray::fromHex("0000");
        // JSON text must be refused too, not taken as a binary frame.
        QTest::newRow("text") << QByteArray("{\"type\":\"join\"}");
    }
    void brokenFramesAreRefused()
    {
        QFETCH(QByteArray, frame);
        // Every broken frame must be refused by both decoders, not only the one for its direction.
        QVERIFY(!decodeResponse(frame));
        QVERIFY(!decodeRequest(frame));
    }
};

QTEST_GUILESS_MAIN(TstSfuSignal)
#include "tst_sfu_signal.moc"
