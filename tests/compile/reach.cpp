// Not built: ctest compiles this file with one target's own flags to show
// which headers that target can reach. REACH_* names the header.
#if defined(REACH_PLATFORM)
#include "platform/platform.h"
#elif defined(REACH_QT)
#include <QObject>
#elif defined(REACH_HEADER)
#include REACH_HEADER
#endif
