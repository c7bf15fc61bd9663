// The application as a user starts it, offscreen: resources and strings of
// the source tree, recording message boxes, a private profile folder, the
// application object with its main frame, and copies of the built sample
// map sets (a map set writes into its folder when it opens).
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>

#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "app/map_view_factory.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "view/ui/kestrin_view.h"
#include "tests/support/build_paths.h"
#include "tests/app/settle.h"

namespace tebin::testing {

class AppFixture : public ::testing::Test {
 protected:
  AppFixture() : resources_(TEBIN_SOURCE_DIR + "/res/") {
    EnsureTestApplication();
    setenv("XDG_CONFIG_HOME", profile_dir_.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (profile_dir_.path() + "cache").c_str(), 1);
    previous_ = SetCurrentResources(&resources_);
    resources_.SetLanguage(kLanguageItalian);
    resources_.LoadStrings(&strings_);
    SetCurrentStringTable(&strings_);
  }
  ~AppFixture() override {
    app_.reset();
    SetCurrentStringTable(nullptr);
    SetCurrentResources(previous_);
  }

  // Starts the application with its main frame.
  CKestrinApp& StartApp() {
    app_ = std::make_unique<CKestrinApp>(&strings_, MakeMapView);
    EXPECT_TRUE(app_->InitInstance());
    return *app_;
  }

  // A private copy of a built sample set; returns its ".ktr" path.
  std::string CopySample(const std::string& name) {
    const std::string folder = sets_.path() + name;
    CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/" + name, folder);
    return folder + "/" + name + ".ktr";
  }

  // Opens the set at `ktr` (starting the application first) and lets the
  // event loop run what the open left for it; null when it did not open.
  CKestrinDoc* OpenSettled(const std::string& ktr) {
    if (!app_) StartApp();
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
    Settle();
    return doc;
  }

  // The application started on a copy of the sample set, open with its
  // network in its map view of a 1200 x 900 main window.
  void StartOnSample(const std::string& name, CKestrinDoc** doc, CKestrinView** view) {
    *doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample(name)));
    ASSERT_NE(*doc, nullptr);
    ASSERT_TRUE((*doc)->network_open());
    *view = dynamic_cast<CKestrinView*>((*doc)->views().front());
    ASSERT_NE(*view, nullptr);
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
  }

  RecordingHooks hooks_;
  TempDir profile_dir_;
  TempDir sets_;
  Resources resources_;
  Resources* previous_ = nullptr;
  StringTable strings_;
  std::unique_ptr<CKestrinApp> app_;
};

}  // namespace tebin::testing
