// The program as a user runs it, offscreen, for the benchmarks of the whole
// application: the Qt application, the built resources and strings, the
// windowed hooks with the main frame's status bar (message boxes get the
// cautious answer and are counted, since nobody is there to press a button),
// private profile and cache folders, and private copies of the built sample
// map sets (a set writes into its folder when it opens).
//
//   int main(int argc, char** argv) { return tebin::bench::RunAppBenchmarks(argc, argv); }
//   ... BenchApp& env = BenchApp::Get(); CKestrinDoc* doc = env.Open(env.CopySample("monaco"));
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/alternating.h"
#include "tebin/core/hooks.h"

namespace benchmark {
class State;
}

namespace tebin {

class CKestrinApp;
class CKestrinDoc;
class CKestrinView;
class CMainFrame;

namespace bench {

// A map set open in its map view.
struct OpenView {
  CKestrinDoc* doc = nullptr;
  CKestrinView* view = nullptr;
};

class BenchApp {
 public:
  // The environment of this process; RunAppBenchmarks makes it.
  static BenchApp& Get();

  // The application with its main frame, started on first use.
  CKestrinApp& app();
  // Its main frame, where commands go as from the menus.
  CMainFrame& frame();
  // A private copy of a built sample set; returns its ".ktr" path.
  std::string CopySample(const std::string& name);
  // Opens a set through the application; null when it did not open.
  CKestrinDoc* Open(const std::string& ktr);
  // Closes every open document.
  void CloseAll();

  // The first map view of `doc`, its frame sized so that the client area is
  // `width` x `height`, with everything pending drawn.
  CKestrinView* SizeView(CKestrinDoc* doc, int width, int height);
  // A private copy of the sample set `name` opened with its network in a
  // view of `width` x `height`. Aborts when it does not open, as nothing
  // could be measured.
  OpenView OpenSampleInView(const std::string& name, int width, int height);
  // Runs what the event loop holds (posted redraws, paints).
  static void ProcessEvents();
  // Runs the pending layouts only. A drawing pass polls Escape through the
  // event loop; a layout that resizes the view inside that poll replaces the
  // backing image under the pass's painter, so geometry settles first.
  static void ApplyLayouts();

  // Message boxes raised since the last call; the texts, for a report.
  std::vector<std::string> TakeBoxes();
  // Marks `state` failed when a box was raised (the run did not do what a
  // user asked); true when none was.
  bool CheckNoBoxes(benchmark::State& state);

  // Used by RunAppBenchmarks only.
  BenchApp();
  ~BenchApp();
  BenchApp(const BenchApp&) = delete;
  BenchApp& operator=(const BenchApp&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Sets up the environment, calls `register_more` (benchmarks whose
// arguments come from an open set register there), runs the benchmarks named
// on the command line and tears the application down in order; the exit code.
int RunAppBenchmarks(int argc, char** argv, const std::function<void()>& register_more = {});

// Milliseconds of a steady clock, for phase counters.
double NowMs();

}  // namespace bench
}  // namespace tebin
