#include "fake_live_engine.h"

namespace testing {

QCoro::Task<> FakeLiveEngine::start()
{
    ++starts;
    co_return;
}

QCoro::Task<> FakeLiveEngine::goLive()
{
    ++goLives;
    co_return;
}

QCoro::Task<> FakeLiveEngine::switchCamera()
{
    ++cameraSwitches;
    co_return;
}

} // namespace testing
