#include "handlers.h"
#include "layout_table.h"
#include "runtime/runtime.h"

int main(int argc, char** argv) { return rt::application_startup(argc, argv, layout::kProgram, &start_program); }
