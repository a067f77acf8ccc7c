#pragma once

#include "screens/screen_failure.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>

namespace videos {

// The usual end of a failed request on a screen that is still shown: an ended sign-in is
// dropped, then the text is shown for a moment unless the screen went with the sign-in.
void reportFailure(const std::exception_ptr &error, QObject *screen);

// Waits for a request of `screen`: its answer, or none when it failed (reported as above)
// or when the screen has gone meanwhile.
template <typename T>
QCoro::Task<std::optional<T>> answerOrReport(QCoro::Task<T> request, QPointer<QObject> screen)
{
    std::optional<T> answer;
    std::exception_ptr error;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        error = std::current_exception();
    }
    if (!screen) {
        co_return std::nullopt;
    }
    if (error) {
        reportFailure(error, screen);
    }
    co_return answer;
}

} // namespace videos
