#pragma once

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <type_traits>

// The median and the worst of a benchmark's runs, in milliseconds.
struct TFigures
{
    double median = 0;
    double worst = 0;
};

// Times each run of step, or takes the time it returns when it times
// only a part of itself.
template <typename F>
TFigures Measure(int runs, F &&step)
{
    QList<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        if constexpr (std::is_same_v<decltype(step(i)), double>) {
            ms << step(i);
        } else {
            step(i);
            ms << double(timer.nsecsElapsed()) / 1e6;
        }
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.last()};
}
