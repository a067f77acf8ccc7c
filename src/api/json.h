#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace videos {

// Member order is kept so written bodies read as the code builds them.
using Json = nlohmann::ordered_json;

// Deeper answers are refused: no answer of the video server nests anywhere near this,
// and turning a pathological value into text must not exhaust the stack.
inline constexpr int kMaxJsonDepth = 256;

// Parses bytes as one JSON value in time linear in their size, however wide the objects.
// None for bad UTF-8, bad JSON or nesting past kMaxJsonDepth. A repeated key keeps its
// first place and its last value.
std::optional<Json> readJson(const QByteArray &bytes);

// As readJson, for a JSON object only.
std::optional<Json> readJsonObject(const QByteArray &bytes);

// As readJsonObject, with an empty object in place of none.
Json parseJsonObject(const QByteArray &bytes);

inline QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}
inline std::string ss(const QString &s)
{
    return s.toStdString();
}

} // namespace videos
