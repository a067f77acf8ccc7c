// The registry reader and the update offer on any bytes: a document is read whole or
// refused, every app of an object's "apps" array is kept in order, and an offer names
// only a newer build whose package can be fetched safely under a plain file name.
#include "api/coerce.h"
#include "fuzz_check.h"
#include "link/vesk_registry.h"
#include "link/vesk_update.h"

#include <QUrl>
#include <cstdint>

using namespace videos;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Json> document = readJson(bytes);
    const std::optional<QList<VeskApp>> apps =
        document ? veskReadRegistry(*document) : std::nullopt;
    if (!apps) {
        return 0;
    }
    const Json &list = coerce::member(*document, "apps");
    FUZZ_CHECK(list.is_array() && size_t(apps->size()) == list.size());
    for (const VeskApp &app : *apps) {
        FUZZ_CHECK(!app.section.isEmpty());
        FUZZ_CHECK(!app.windows || app.windows->is_object());
        const std::optional<VeskUpdate> offer = veskOffer(app, kOwnVeskBuild);
        if (offer) {
            FUZZ_CHECK(offer->build > kOwnVeskBuild && offer->size >= 0);
            FUZZ_CHECK(veskFetchableUrl(QUrl(offer->zip)));
            FUZZ_CHECK(veskPackageName(offer->zip).has_value());
        }
    }
    return 0;
}
