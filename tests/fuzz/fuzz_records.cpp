// Every reader of the server's records on any JSON object: the records of the video
// server, the live ticket and chat line, the counts, and the legal status as the rules
// screen and the report sheet read it, and the placements as their views read them. Readers may
// refuse an answer only with AnswerError.
#include "api/api.h"
#include "api/coerce.h"
#include "api/errors.h"
#include "api/live_ticket.h"
#include "api/models.h"
#include "api/videos_service.h"
#include "fuzz_check.h"
#include "legal/rules_screen.h"
#include "link/vesk_places.h"
#include "report/report_sheet.h"

#include <cstdint>

using namespace videos;

namespace {

template <typename Read> void readOrRefuse(Read &&read)
{
    try {
        read();
    } catch (const AnswerError &) {
        // a nested value of the wrong kind: the request fails, as it should
    }
}

void readRecords(const Json &json)
{
    readOrRefuse([&] { VideoCard::fromJson(json); });
    readOrRefuse([&] { VideoPage::fromJson(json); });
    readOrRefuse([&] { VideoDetail::fromJson(json); });
    readOrRefuse([&] { Comment::fromJson(json); });
    readOrRefuse([&] { VideosService::count(json, "unread"); });
    readOrRefuse([&] { VideosService::requiredObject(json, "video"); });
    const Play play = Play::fromJson(json);
    FUZZ_CHECK(play.isFile() == (play.type == QLatin1String("file")));
    play.externalUrl();
    const ChannelInfo channel = ChannelInfo::fromJson(json).copyWith(true, 7);
    FUZZ_CHECK(channel.subscribed && channel.subscribers == 7);
    const Playlist playlist = Playlist::fromJson(json);
    FUZZ_CHECK(!playlist.visibility.isEmpty());
    LiveTicket::fromJson(json);
    LiveChat::fromJson(json);
    for (const QVariant &reason : reportReasons(json)) {
        FUZZ_CHECK(!reason.toMap().value(QStringLiteral("key")).toString().isEmpty());
    }
    const QList<Json> places = VeskPlaces::list(coerce::member(json, "items"));
    const VeskPlaces::Shown shown = VeskPlaces::select(places, {});
    FUZZ_CHECK(shown.top.size() + shown.bottom.size() + shown.popups.size() <= places.size());
    for (const Json &place : places) {
        const QVariantMap view = VeskPlaces::view(place);
        FUZZ_CHECK(view.value(QStringLiteral("title")).toString().size() <=
                   VeskPlaces::kMaxTextChars + 1);
        FUZZ_CHECK(view.value(QStringLiteral("entries")).toList().size() <=
                   VeskPlaces::kMaxEntries);
        VeskPlaces::countdownText(view.value(QStringLiteral("until")).toString(), {},
                                  QDateTime::currentDateTimeUtc());
    }
}

// Each coercion on every member value, and each record on every nested object.
void readMembers(const Json &json)
{
    if (!json.is_object()) {
        return;
    }
    for (const auto &member : json.items()) {
        const Json &value = member.value();
        coerce::str(value);
        coerce::integer(value);
        coerce::time(value);
        coerce::flag(value);
        coerce::nullableText(value);
        if (value.is_object()) {
            readRecords(value);
        }
    }
}

void readLegalStatus(const QByteArray &bytes)
{
    static Api api(QStringLiteral("https://videos.example"), nullptr);
    RulesController rules(&api);
    rules.setStatus(QString::fromUtf8(bytes));
    rules.setPlatformNeeded(true);
    rules.title();
    rules.intro();
    rules.platformPoints();
    rules.socialPoints();
    rules.platformAcceptText();
    rules.privacyText();
    rules.socialAcceptText();
    for (const char *page : {"guidelines", "terms", "privacy", "grievance"}) {
        rules.linkAddress(QString::fromLatin1(page));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Json json = parseJsonObject(bytes);
    readRecords(json);
    readMembers(json);
    readLegalStatus(bytes);
    return 0;
}
