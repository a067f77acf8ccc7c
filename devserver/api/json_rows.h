#pragma once

#include "http/http_types.h"
#include "server_context.h"

#include <QVariantMap>

namespace devserver {

// The columns of a video card: every video query selects these (and may add more).
QString videoCardSelect();

// A video row (from videoCardSelect) as the card members the client reads. `resume`
// is the viewer's saved position, 0 when none.
Json videoCardJson(const QVariantMap &row, qint64 resume = 0);

// The cards of these rows, in order.
Json videoCardsJson(const QList<QVariantMap> &rows);

// The current time as the server writes it: ISO 8601 in UTC with "Z".
QString nowText();
// A number read from a path parameter; -1 when it is not one.
qint64 idParam(const Params &params, const char *name);

std::string utf8(const QString &text);

} // namespace devserver
