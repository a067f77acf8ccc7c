#pragma once

#include <QtGlobal>

namespace videos {

// What any one answer of the video server may cost. The largest real answer, a list of 100
// cards with long descriptions, is about half a megabyte; past the size nothing more is read.
// A server that sends no byte for the silence limit counts as gone, so no spinner turns for
// ever.
struct AnswerLimits
{
    qint64 bytes = 4 * 1024 * 1024;
    int silenceMs = 30000;
};

} // namespace videos
