// The help centre's readers on any bytes: the topic document reader keeps exactly the
// objects of the document's topic list, and an answer's emphasis leaves no marks and lets
// none of the server's markup through.
#include "fuzz_check.h"
#include "link/vesk_help.h"

#include <cstdint>

using namespace videos;

namespace {

// The topic objects that the library's own parser finds in the document, the first
// kVeskMaxHelpTopics of them.
std::optional<Json> expectedTopics(const QByteArray &bytes)
{
    const Json root = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    const Json *list = &root;
    if (root.is_object()) {
        if (!root.contains("topics")) {
            return Json::array();
        }
        list = &root["topics"];
    }
    if (!list->is_array()) {
        return Json::array();
    }
    Json objects = Json::array();
    for (const Json &item : *list) {
        if (item.is_object() && objects.size() < size_t(kVeskMaxHelpTopics)) {
            objects.push_back(item);
        }
    }
    return objects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QList<HelpTopic> topics = veskHelpDecode(bytes);
    Json ours = Json::array();
    for (const HelpTopic &topic : topics) {
        FUZZ_CHECK(topic.is_object());
        ours.push_back(topic);
    }
    // Deep or oddly encoded documents may be refused whole; what is read must match.
    if (!topics.isEmpty()) {
        FUZZ_CHECK(expectedTopics(bytes) == ours);
    }

    const QString text = QString::fromUtf8(bytes);
    const QList<TextRun> runs = veskEmphasisRuns(text);
    QString joined;
    for (const TextRun &run : runs) {
        FUZZ_CHECK(!run.text.isEmpty());
        joined += run.text;
    }
    FUZZ_CHECK(joined == QString(text).remove(QStringLiteral("**")));
    QString styled = veskStyledText(runs);
    for (const char *tag : {"<b>", "</b>", "<br>"}) {
        styled.remove(QLatin1String(tag));
    }
    FUZZ_CHECK(!styled.contains(QLatin1Char('<')));
    return 0;
}
