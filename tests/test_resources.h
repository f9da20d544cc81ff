// The resources a GUI test executable hands to the layer, as a program
// does at start-up: the layer's tests bring their own, the program's tests
// the program's.
#pragma once

#include "platform/resource.h"

const TResourceSet& TestResources();
