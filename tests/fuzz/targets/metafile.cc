// Metafiles (".wmf", placeable or plain), opened and drawn on a small
// true-colour bitmap.
#include <QGuiApplication>

#include "tests/fuzz/fuzz_scratch.h"
#include "rastermap/metafile/wmf.h"

namespace {

// Text records need the font machinery of a GUI application; no display.
QGuiApplication& App() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_metafile";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  const std::string path = tebin::fuzz::Scratch::Get().Put("in.wmf", tebin::fuzz::Bytes(data, size));
  tebin::CWmf reader;
  tebin::gdi::Palette palette;
  reader.RenderToBitmap(path, &palette, 64, 64);
  return 0;
}
