#pragma once

#include "json.h"

#include <string_view>

#include <QDateTime>
#include <optional>

// The coercions every record reader applies to a member of a server answer.
// None of them throws: an absent, null or oddly typed value gives the default.
namespace videos::coerce {

// Looks a member up; an absent member or a non-object container reads as null.
const Json &member(const Json &object, std::string_view key);

// Reads the members of one object. Servers send members in a steady order, so each
// look-up starts where the last one matched: reading in that order costs one comparison
// per member instead of a scan.
class Members
{
public:
    explicit Members(const Json &object);
    const Json &operator[](std::string_view key);

private:
    Json::object_t::const_iterator m_begin{}, m_end{}, m_next{};
};

// Text form: null → "", a text as is, numbers in decimal, true/false as words,
// arrays and objects as compact JSON.
QString str(const Json &value);

// An integer as is; anything else through its text form as a decimal integer, else 0.
qint64 integer(const Json &value);

// A JSON integer from `min` to `max`; none for anything else (texts, fractions, values out
// of range), so no outside number is ever narrowed unchecked.
std::optional<qint64> wholeNumber(const Json &value, qint64 min, qint64 max);

// ISO 8601 time. A "T" time without a zone is UTC, a time without "T" is local.
std::optional<QDateTime> time(const Json &value);

// Only the JSON value true is true.
bool flag(const Json &value);

// null stays none, anything else its text form.
std::optional<QString> nullableText(const Json &value);

} // namespace videos::coerce
