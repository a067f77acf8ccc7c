#include "json.h"

namespace videos {

namespace {
struct TooDeep {};
} // namespace

Json parseJsonObject(const QByteArray &bytes)
{
    const auto limitDepth = [](int depth, Json::parse_event_t event, Json &) {
        if (depth > kMaxJsonDepth
            && (event == Json::parse_event_t::object_start
                || event == Json::parse_event_t::array_start)) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        // The parser rejects ill-formed UTF-8 inside strings; outside strings any
        // non-ASCII byte is a syntax error anyway.
        Json parsed = Json::parse(bytes.cbegin(), bytes.cend(), limitDepth, /*allow_exceptions=*/false);
        if (parsed.is_object()) {
            return parsed;
        }
    } catch (const TooDeep &) {
    }
    return Json::object();
}

} // namespace videos
