// The answer decoder on any bytes: the first byte picks the status, the rest is the body.
// Besides not crashing, the reader must agree with the JSON library's own parser on every
// body it accepts, and refuse only what that parser refuses, what is no object, or what
// nests too deep.
#include "api/api.h"
#include "api/errors.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

using namespace videos;

namespace {

// Nesting depth of a value, counted no further than `limit` levels down.
int depthOf(const Json &value, int limit)
{
    if (!value.is_structured()) {
        return 0;
    }
    int deepest = 0;
    if (limit > 1) {
        for (const Json &element : value) {
            deepest = std::max(deepest, depthOf(element, limit - 1));
        }
    }
    return deepest + 1;
}

void checkAgainstLibrary(const QByteArray &body)
{
    const std::optional<Json> ours = readJsonObject(body);
    const Json theirs =
        Json::parse(body.cbegin(), body.cend(), nullptr, /*allow_exceptions=*/false);
    if (ours) {
        FUZZ_CHECK(theirs == *ours); // members in the same order with the same values
    } else {
        FUZZ_CHECK(theirs.is_discarded() || !theirs.is_object() ||
                   depthOf(theirs, kMaxJsonDepth + 1) > kMaxJsonDepth);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static constexpr int kStatuses[] = {200, 201, 204, 302, 400, 401, 403, 404, 422, 500, 502, 503};
    if (size == 0) {
        return 0;
    }
    const int status = kStatuses[data[0] % std::size(kStatuses)];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        const Json object = Api::_decode(status, body);
        FUZZ_CHECK(status < 400 && object.is_object());
    } catch (const ApiException &e) {
        FUZZ_CHECK(status >= 400 && e.status() == status && !e.message().isEmpty());
    } catch (const NetworkError &e) {
        FUZZ_CHECK(status < 400 && e.code() == QNetworkReply::ProtocolFailure);
    }
    checkAgainstLibrary(body);
    return 0;
}
