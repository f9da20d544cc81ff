// Everything the program's code sees of the windowing layer.
#pragma once

#include "api.h"
#include "dc.h"
#include "dialog.h"
#include "event.h"
#include "file.h"
#include "filedialog.h"
#include "frame.h"
#include "types.h"
#include "window.h"
