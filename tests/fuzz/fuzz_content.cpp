// The content manifest reader on any bytes: only newer entries that this build may use
// are due, in manifest order, and a due key lands inside the content folder or nowhere.
#include "api/coerce.h"
#include "fuzz_check.h"
#include "link/vesk_content.h"
#include "link/vesk_update.h"

#include <cstdint>

using namespace videos;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Json> manifest = readJsonObject(bytes);
    if (!manifest) {
        return 0;
    }
    const QString folder = QStringLiteral("/content");
    const QMap<QString, qint64> downloaded{{QStringLiteral("a.json"), 491600}};
    const Json &files = coerce::member(*manifest, "files");
    for (const QString &key : veskContentToFetch(*manifest, downloaded)) {
        const Json &entry = coerce::member(files, key.toStdString());
        FUZZ_CHECK(entry.is_object());
        const std::optional<qint64> version = veskWholeNumber(coerce::member(entry, "v"));
        FUZZ_CHECK(version && *version > kOwnVeskBuild && *version > downloaded.value(key));
        if (const std::optional<QString> target = veskContentTarget(folder, key)) {
            FUZZ_CHECK(target->startsWith(folder + QLatin1Char('/')));
            FUZZ_CHECK(!target->contains(QStringLiteral("/../")));
        }
    }
    return 0;
}
