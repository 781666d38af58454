#pragma once

// What the window's benchmarks share: a timer in milliseconds, a figure's median, nine in ten and
// slowest on one line, and no dialog or box (an error is printed, naming the benchmark).

#include "User_Interaction.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace trailscope::bench {

inline double Ms(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

inline void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-52s median %7.2f ms   9 in 10 within %7.2f ms   slowest %7.2f ms   (%zu runs)\n", what,
                times[times.size() / 2], times[times.size() * 9 / 10], times.back(), times.size());
}

class TNo_One final : public TUser_Interaction {
  public:
    explicit TNo_One(const char* bench) : bench_(bench) {}
    std::optional<QString> Choose_File(QFileDialog&) override { return std::nullopt; }
    void Show_Error(QWidget*, const QString& title, const QString& text,
                    const QString& informative) override {
        std::fprintf(stderr, "%s: %s: %s %s\n", bench_, qPrintable(title), qPrintable(text),
                     qPrintable(informative));
    }
    void Beep() override {}

  private:
    const char* bench_;
};

} // namespace trailscope::bench
