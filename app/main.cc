#include <csignal>

#include "foundation/blockstore/descriptor_limit.h"
#include "app/kestrin_app.h"

int main(int argc, char** argv) {
  // Before any file opens: the block store keeps files open up to the limit.
  tebin::RaiseOpenFileLimit();
  // A write past a file size limit is a write error the saves report and
  // undo, not the end of the program and of the edits (started programs
  // get the signal's default back).
  std::signal(SIGXFSZ, SIG_IGN);
  return tebin::RunApplication(argc, argv);
}
