#pragma once

#include "live/live_engine.h"

namespace testing {

// An engine that only records what the panel asks of it; the test moves its state.
class FakeLiveEngine : public videos::LiveEngine
{
    Q_OBJECT
public:
    using LiveEngine::LiveEngine;
    using LiveEngine::setViewers;

    int starts = 0;
    int goLives = 0;
    int cameraSwitches = 0;
    int closes = 0;
    int goLiveDelayMs = 0; // a camera slow to open

    QCoro::Task<> start() override;
    QCoro::Task<> goLive() override;
    QCoro::Task<> switchCamera() override;
    void toggleMic() override { setMicOn(!micOn()); }
    void close() override { ++closes; }
};

} // namespace testing
