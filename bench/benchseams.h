// Seams for the benchmarks that drive the upload window: messages are
// recorded as in the tests, but the window's ticks follow a real clock.
#pragma once

#include "testsupport.h"

#include <QElapsedTimer>

namespace bench {

class ClockSeams : public TestSeams {
public:
    ClockSeams() { clock_.start(); }
    qint64 tickMs() override { return clock_.elapsed(); }

private:
    QElapsedTimer clock_;
};

} // namespace bench
