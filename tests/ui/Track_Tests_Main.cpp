// The track view's test classes, one program.
#include "Track_Fixture.h"

TRAILSCOPE_TRACK_TEST_PROGRAM()
