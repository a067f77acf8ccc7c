/*
 * Counts each start, go-live and camera switch requested; goLive first waits goLiveDelayMs when it
 * is positive, like a slow camera.
 */
#include "fake_live_engine.h"

#include <QCoroTimer>

namespace testing {

QCoro::Task<> FakeLiveEngine::start()
{
    ++starts;
    co_return;
}

QCoro::Task<> FakeLiveEngine::goLive()
{
    ++goLives;
    if (goLiveDelayMs > 0) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(goLiveDelayMs));
    }
}

QCoro::Task<> FakeLiveEngine::switchCamera()
{
    ++cameraSwitches;
    co_return;
}

} // namespace testing
