#include "json.h"

#include <cstring>

namespace videos {

namespace {

// Whether arrays and objects nest deeper than the limit anywhere outside strings. A plain
// byte scan: far cheaper than a parser callback on every token.
bool nestsTooDeep(const QByteArray &bytes)
{
    int depth = 0;
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            // Skip the string: to the next quote not escaped by an odd run of backslashes.
            for (;;) {
                const auto *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
                if (!quote) {
                    return false;
                }
                const char *back = quote;
                while (back > p && back[-1] == '\\') {
                    --back;
                }
                p = quote + 1;
                if ((quote - back) % 2 == 0) {
                    break;
                }
            }
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

Json parseJsonObject(const QByteArray &bytes)
{
    if (nestsTooDeep(bytes)) {
        return Json::object();
    }
    // The parser rejects ill-formed UTF-8 inside strings; outside strings any non-ASCII
    // byte is a syntax error anyway.
    Json parsed = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, /*allow_exceptions=*/false);
    return parsed.is_object() ? parsed : Json::object();
}

} // namespace videos
