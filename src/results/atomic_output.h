// The output class lives with the platform helpers; this name stays for the
// writers that include it from here.
#pragma once
#include "platform/atomic_output.h"
