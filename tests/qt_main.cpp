// main() of the GUI test executables: real Qt widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/resource.h"
#include "platform/testing.h"
#include "test_resources.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    auto app = MakeTestApplication(argc, argv);
    SetResources(TestResources());
    return RUN_ALL_TESTS();
}
