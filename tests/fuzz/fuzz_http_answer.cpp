// The upload's answer reader on any bytes: the first byte picks how the connection cuts the
// rest into reads. Besides not crashing, the reader must come to the same end whatever the
// cut, and never hold a body past its limit.
#include "api/http_answer_reader.h"
#include "fuzz_check.h"

#include <cstdint>

using namespace videos;

namespace {

constexpr qint64 kLimit = 4096;

struct Read
{
    HttpAnswerReader::State state;
    int status;
    QByteArray body;
};

Read readInPieces(QByteArrayView bytes, qsizetype piece)
{
    HttpAnswerReader reader(kLimit);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    }
    const HttpAnswerReader::State state = reader.close();
    return {state, reader.status(), reader.takeBody()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Read whole = readInPieces(bytes, std::max<qsizetype>(bytes.size(), 1));
    const Read cut = readInPieces(bytes, 1 + data[0] % 7);
    FUZZ_CHECK(whole.state == cut.state);
    FUZZ_CHECK(whole.body.size() <= kLimit);
    if (whole.state == HttpAnswerReader::State::Complete) {
        FUZZ_CHECK(whole.status >= 200 && whole.status <= 999);
        FUZZ_CHECK(whole.status == cut.status && whole.body == cut.body);
    }
    return 0;
}
