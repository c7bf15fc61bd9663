#include "foundation/blockstore/descriptor_limit.h"
#include "app/kestrin_app.h"

int main(int argc, char** argv) {
  // Before any file opens: the block store keeps files open up to the limit.
  tebin::RaiseOpenFileLimit();
  return tebin::RunApplication(argc, argv);
}
