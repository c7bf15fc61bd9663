#include "kestrin_app.h"

int main(int argc, char** argv) { return tebin::RunApplication(argc, argv); }
