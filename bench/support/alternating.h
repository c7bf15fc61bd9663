#ifndef TEBIN_BENCH_SUPPORT_ALTERNATING_H_
#define TEBIN_BENCH_SUPPORT_ALTERNATING_H_

#include <time.h>

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

namespace tebin::bench {

// Milliseconds of processor time of the calling thread: steadier than the
// clock on a machine others load.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Our code and a reference timed in turns inside one benchmark, so that both
// meet the same machine; separate benchmarks of the two swing by a third
// between rounds on a shared machine, turns hold within a percent.
class AlternatingTimer {
 public:
  template <class F>
  void Ours(F&& run) {
    const double t0 = ThreadCpuMs();
    run();
    ours_ms_ += ThreadCpuMs() - t0;
  }
  template <class F>
  void Reference(F&& run) {
    const double t0 = ThreadCpuMs();
    run();
    reference_ms_ += ThreadCpuMs() - t0;
  }
  // Mean times per iteration under the two names, and `ratio` = ours / the
  // reference's: lower is better.
  void Report(benchmark::State& state, const std::string& ours_name, const std::string& reference_name,
              double per_iteration = 1) const {
    const double n = std::max<double>(1, static_cast<double>(state.iterations())) * per_iteration;
    state.counters[ours_name] = ours_ms_ / n;
    state.counters[reference_name] = reference_ms_ / n;
    state.counters["ratio"] = reference_ms_ > 0 ? ours_ms_ / reference_ms_ : 0;
  }

 private:
  double ours_ms_ = 0;
  double reference_ms_ = 0;
};

// A comparison runs five times and reports the mean, median and spread of
// its counters; the median `ratio` is the figure a target is held to.
inline void RatioRepetitions(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace tebin::bench

#endif  // TEBIN_BENCH_SUPPORT_ALTERNATING_H_
