// main() of the GUI test executables: real Qt widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "own_settings.h"
#include "platform/resource.h"
#include "platform/testing.h"
#include "test_resources.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Destroyed last, once the application has written what it keeps.
    const OwnSettingsFolder settings;
    if (!settings.Made())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    auto app = MakeTestApplication(argc, argv);
    SetResources(TestResources());
    return RUN_ALL_TESTS();
}
