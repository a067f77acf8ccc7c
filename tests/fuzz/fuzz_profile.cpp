// The shared profile reader on any bytes: an object gives one text per distinct key,
// anything else nothing.
#include "fuzz_check.h"
#include "link/vesk_profile.h"

#include <cstdint>

using namespace videos;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Json> document = readJsonObject(bytes);
    const VeskProfile profile = veskProfileFrom(document);
    FUZZ_CHECK(document || profile.isEmpty());
    if (document) {
        FUZZ_CHECK(size_t(profile.size()) <= document->size());
    }
    return 0;
}
