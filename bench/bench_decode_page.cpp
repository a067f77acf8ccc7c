// Decoding a 1,000-card feed page into records, against the bare JSON parse of the same
// bytes; and decoding one object of 100,000 members, against an array of the same values
// in as many bytes. Each pair is timed alternately in one run; prints the ratios of the
// medians, the page's last.
#include "api/json.h"
#include "api/models.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace videos;

namespace {

QByteArray feedPage(int cards)
{
    Json items = Json::array();
    for (int i = 0; i < cards; ++i) {
        items.push_back(Json{
            {"id", 100000 + i},
            {"kind", "video"},
            {"src", i % 5 == 0 ? "ext" : "up"},
            {"title",
             "Evening raga in Yaman — live from the riverside ghats, part " + std::to_string(i)},
            {"channel", "Sangeet Sabha " + std::to_string(i % 40)},
            {"owner", "sangeet_sabha_" + std::to_string(i % 40)},
            {"thumb", "/media/thumbs/" + std::to_string(100000 + i) + ".jpg"},
            {"embed", i % 7 == 0 ? "youtube" : ""},
            {"category", i % 3 == 0 ? "Bhajans & Kirtan" : "Music"},
            {"visibility", "public"},
            {"duration", std::to_string(i % 60) + ":" + std::to_string(10 + i % 50)},
            {"views", 1234 * i},
            {"likes", i % 4 == 0 ? Json(nullptr) : Json(i * 3)},
            {"created_at", "2026-11-" + std::to_string(10 + i % 18) + "T08:15:30.123456"},
            {"is_short", i % 9 == 0},
            {"is_live", i % 50 == 0},
            {"ai_made", i % 11 == 0},
            {"resume", i % 6 == 0 ? 42 : 0},
        });
    }
    const std::string text =
        Json{{"items", items}, {"has_more", true}, {"empty_reason", nullptr}}.dump();
    return QByteArray::fromStdString(text);
}

// {"k00000":0,"k00001":1,...}: `members` members, about 11 bytes each.
QByteArray wideObject(int members)
{
    QByteArray text = "{";
    for (int i = 0; i < members; ++i) {
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i).rightJustified(5, '0') +
                "\":" + QByteArray::number(i % 10);
    }
    return text + "}";
}

// {"a":[0,1,...]} with each value padded by spaces to the width of the object's member, so
// both texts are as long and hold the same values: only the keys differ.
QByteArray paddedArray(int values)
{
    QByteArray text = "{\"a\":[";
    for (int i = 0; i < values; ++i) {
        text += QByteArray(i ? 9 : 8, ' ') + (i ? "," : "") + QByteArray::number(i % 10);
    }
    return text + "]}";
}

template <typename Work> qint64 timeNs(Work &&work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed();
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median decode time of the wide object over that of the array, measured in turns.
double wideObjectRatio(QTextStream &out)
{
    constexpr int members = 100000;
    const QByteArray object = wideObject(members);
    const QByteArray array = paddedArray(members);
    std::vector<qint64> objectNs, arrayNs;
    size_t sink = 0;
    for (int round = 0; round < 15; ++round) {
        objectNs.push_back(timeNs([&] { sink += parseJsonObject(object).size(); }));
        arrayNs.push_back(timeNs([&] { sink += parseJsonObject(array)["a"].size(); }));
    }
    out << "wide object bytes " << object.size() << ", array bytes " << array.size()
        << ", checksum " << sink << "\n";
    out << "array decode median " << median(arrayNs) / 1000 << " us\n";
    out << "object decode median " << median(objectNs) / 1000 << " us\n";
    return double(median(objectNs)) / double(median(arrayNs));
}

} // namespace

int main()
{
    QTextStream out(stdout);
    const double wide = wideObjectRatio(out);
    out << "ratio decode_wide_object " << QString::number(wide, 'f', 2) << " (target <= 2.0)\n";

    const QByteArray bytes = feedPage(1000);
    constexpr int rounds = 41;
    std::vector<qint64> bare, decoded;
    size_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(timeNs([&] { sink += Json::parse(bytes.cbegin(), bytes.cend()).size(); }));
        decoded.push_back(timeNs(
            [&] { sink += size_t(VideoPage::fromJson(parseJsonObject(bytes)).items.size()); }));
    }
    const double ratio = double(median(decoded)) / double(median(bare));
    out << "page bytes " << bytes.size() << ", checksum " << sink << "\n";
    out << "bare parse median " << median(bare) / 1000 << " us\n";
    out << "decode to VideoPage median " << median(decoded) / 1000 << " us\n";
    out << "ratio decode_page " << QString::number(ratio, 'f', 2) << " (target <= 1.5)\n";
    return 0;
}
