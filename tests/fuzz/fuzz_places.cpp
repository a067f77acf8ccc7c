// The placements reader on any bytes, fresh or stored: at most one list's worth of
// objects is kept, and each one's view is bounded in its texts and entries.
#include "fuzz_check.h"
#include "link/vesk_places.h"

#include <cstdint>

using namespace videos;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<Json> items = VeskPlaces::readItems(readJson(bytes));
    FUZZ_CHECK(items.size() <= VeskPlaces::kMaxEntries);
    for (const Json &item : items) {
        FUZZ_CHECK(item.is_object());
        const QVariantMap view = VeskPlaces::view(item);
        FUZZ_CHECK(view.value(QStringLiteral("entries")).toList().size() <=
                   VeskPlaces::kMaxEntries);
        for (const char *key : {"title", "text", "label", "url", "caption", "by"}) {
            FUZZ_CHECK(view.value(QLatin1String(key)).toString().size() <=
                       VeskPlaces::kMaxTextChars + 1);
        }
    }
    const VeskPlaces::Shown shown = VeskPlaces::select(items, {});
    FUZZ_CHECK(shown.top.size() + shown.bottom.size() + shown.popups.size() <= items.size());
    return 0;
}
