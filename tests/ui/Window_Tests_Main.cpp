// The main window's test classes, one program.
#include "Window_Fixture.h"

TRAILSCOPE_WINDOW_TEST_PROGRAM()
