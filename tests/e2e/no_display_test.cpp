// Started where no graphical display can be opened, the program says so in
// French on stderr, with how to give one, and ends with status 1: no abort,
// no core, none of Qt's English lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "temp_folder.h"

using namespace e2e;

namespace {

struct NoDisplayCase {
    const char* Name;
    const char* Reason;  // what the message names as missing
};

// The display of each case: none, one no server holds, and a server that
// asks for a key the program does not have.
const NoDisplayCase Cases[] = {
    {"Unset", "DISPLAY n'est pas défini"},
    {"NoServer", "n'existe pas ou refuse la connexion"},
    {"Refused", "n'existe pas ou refuse la connexion"},
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {
protected:
    TempFolder Temp;
    XServer X;
};

std::string TextOf(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(NoDisplay, SaysSoInFrenchAndEndsWithOne)
{
    const NoDisplayCase& c = GetParam();
    ASSERT_FALSE(Temp.Path.empty());
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY",
                                     "-u", "XAUTHORITY"};
    std::string display;
    if (c.Name == std::string("Unset")) {
        argv.insert(argv.end(), {"-u", "DISPLAY"});
    } else if (c.Name == std::string("NoServer")) {
        // A display number that no server of this machine holds.
        int n = 60;
        while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
               std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            ++n;
        display = ":" + std::to_string(n);
    } else {
        const std::string keys = Temp / "server-keys";
        ASSERT_EQ(e2e::Run({"xauth", "-f", keys, "add", ":0", ".", "0123456789abcdef0123456789abcdef"}).Status, 0);
        ASSERT_TRUE(X.Start("640x480x24", {"-auth", keys})) << "Xvfb did not start";
        display = X.Display();
    }
    if (!display.empty())
        argv.push_back("DISPLAY=" + display);
    argv.push_back(ZANDREL_BINARY);
    const std::string home = Temp / "home";
    std::filesystem::create_directories(home);

    Process app;
    ASSERT_TRUE(app.Start(argv, {{"HOME", home}, {"LANG", "C.UTF-8"}}, Temp.Path, Temp / "zandrel.log"));
    const std::optional<int> status = app.WaitExit(Patience);
    const std::string err = TextOf(Temp / "zandrel.log");
    ASSERT_TRUE(status) << "the program still runs; its output:\n" << err;
    EXPECT_EQ(*status, 1) << err;
    EXPECT_NE(err.find("zandrel : aucun affichage graphique n'a pu être ouvert"), std::string::npos) << err;
    EXPECT_NE(err.find(c.Reason), std::string::npos) << err;
    if (!display.empty()) {
        EXPECT_NE(err.find("« " + display + " »"), std::string::npos) << err;
    }
    EXPECT_NE(err.find("DISPLAY=:0 zandrel"), std::string::npos) << err;
    for (const char* english : {"qt.qpa", "This application failed to start", "could not connect", "Aborted"})
        EXPECT_EQ(err.find(english), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplay, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return info.param.Name; });

}  // namespace
