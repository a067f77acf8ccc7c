#pragma once

#include "json.h"

#include <QDateTime>
#include <optional>

// The coercions every record reader applies to a member of a server answer.
// None of them throws: an absent, null or oddly typed value gives the default.
namespace videos::coerce {

// Looks a member up; an absent member or a non-object container reads as null.
const Json &member(const Json &object, const char *key);

// Text form: null → "", a text as is, numbers in decimal, true/false as words,
// arrays and objects as compact JSON.
QString str(const Json &value);

// An integer as is; anything else through its text form as a decimal integer, else 0.
qint64 integer(const Json &value);

// ISO 8601 time. A "T" time without a zone is UTC, a time without "T" is local.
std::optional<QDateTime> time(const Json &value);

// Only the JSON value true is true.
bool flag(const Json &value);

// null stays none, anything else its text form.
std::optional<QString> nullableText(const Json &value);

// Parses an ISO 8601 date-time (date, then "T" or a space and a time with optional
// seconds and fraction, then "Z" or an offset). No zone means local time.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

} // namespace videos::coerce
