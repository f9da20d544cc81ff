// main() of the tests on scaled screens: five offscreen screens side by
// side, each at its own scale, as QT_SCREEN_SCALE_FACTORS sets them for a
// user whose screens differ.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "own_settings.h"
#include "platform/resource.h"
#include "platform/testing.h"
#include "test_resources.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZANDREL_SCALED_SCREENS, 1);
    setenv("QT_SCREEN_SCALE_FACTORS", "x1=1;x2=2;x1.25=1.25;x1.5=1.5;x1.75=1.75", 1);
    // Destroyed last, once the application has written what it keeps.
    const OwnSettingsFolder settings;
    if (!settings.Made())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    auto app = MakeTestApplication(argc, argv);
    SetResources(TestResources());
    return RUN_ALL_TESTS();
}
