#include "candidate_json.h"

#include "api/coerce.h"

namespace videos {

namespace {

// Media lines are counted in a 16-bit field by the WebRTC stacks we meet.
constexpr qint64 kMaxMLineIndex = 65535;

} // namespace

Json candidateJson(const IceCandidate &candidate)
{
    Json json{{"candidate", ss(candidate.candidate)}};
    json["sdpMid"] = candidate.sdpMid ? Json(ss(*candidate.sdpMid)) : Json(nullptr);
    json["sdpMLineIndex"] =
        candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr);
    return json;
}

IceCandidate candidateFromJson(const Json &object)
{
    const std::optional<qint64> index =
        coerce::wholeNumber(coerce::member(object, "sdpMLineIndex"), 0, kMaxMLineIndex);
    return {coerce::str(coerce::member(object, "candidate")),
            coerce::nullableText(coerce::member(object, "sdpMid")),
            index ? std::optional<int>(int(*index)) : std::nullopt};
}

} // namespace videos
