// The media server's signalling frames on any bytes. Besides not crashing: a frame that
// decodes encodes again to one that decodes to the same message, so nothing read is
// half-kept.
#include "fuzz_check.h"
#include "live/sfu/sfu_signal.h"

#include <cstdint>

using namespace videos::sfu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<Response> response = decodeResponse(frame)) {
        const std::optional<Response> again = decodeResponse(encodeResponse(*response));
        FUZZ_CHECK(again && *again == *response);
    }
    if (const std::optional<Request> request = decodeRequest(frame)) {
        const std::optional<Request> again = decodeRequest(encodeRequest(*request));
        FUZZ_CHECK(again && *again == *request);
    }
    return 0;
}
