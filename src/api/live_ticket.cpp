/*
 * Reads a live-room ticket and a chat line from server JSON through the coerce helpers, so absent
 * or oddly typed members fall back to defaults instead of failing.
 */
#include "live_ticket.h"

#include "api/coerce.h"

namespace videos {

using namespace coerce;

LiveTicket LiveTicket::fromJson(const Json &json)
{
    LiveTicket t;
    t.mode = str(member(json, "mode"));
    // An absent or empty role keeps the "viewer" default.
    if (QString role = str(member(json, "role")); !role.isEmpty()) {
        t.role = role;
    }
    t.wsPath = str(member(json, "ws_path"));
    t.url = str(member(json, "url"));
    t.token = str(member(json, "token"));
    t.error = str(member(json, "error"));
    // ICE entries that are not objects are skipped, not refused.
    if (const Json &ice = member(json, "ice"); ice.is_array()) {
        for (const Json &entry : ice) {
            if (entry.is_object()) {
                t.iceServers.push_back(entry);
            }
        }
    }
    return t;
}

LiveChat LiveChat::fromJson(const Json &json)
{
    return {integer(member(json, "id")), str(member(json, "name")), str(member(json, "text"))};
}

} // namespace videos
