// Any byte string as an image file opened in the editor: the real view on
// the offscreen platform, through OpenFile as the Open command calls it.
// A file of at most 2048 bytes gives the samples the mapping makes of it
// padded with erased bytes; a longer one is refused and leaves all 0.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "image/image.h"
#include "platform/platform.h"
#include "platform/resource.h"
#include "platform/testing.h"
#include "platform/window_p.h"
#include "res/resources.h"
#include "state/state.h"
#include "view/view.h"

namespace {

std::unique_ptr<QApplication> App;
std::unique_ptr<TFrameWindow> Frame;
TMyWindow* View = nullptr;
std::string Path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform's notes on every box would drown the report.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    App = MakeTestApplication(*argc, *argv);
    SetResources(ZandrelResources);
    View = new TMyWindow(nullptr);
    Frame = std::make_unique<TFrameWindow>(nullptr, "Générateur de fonction synthetisée", View, false, nullptr);
    Frame->AssignMenu(1);
    Frame->Create();
    OuterWidgetOf(*Frame)->show();
    ProcessEvents();
    char dir[] = "/tmp/zandrel-fuzz-XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    Path = std::string(dir) + "/IMAGE.BIN";
    // The fuzzer ends with exit(), after Qt's thread data is gone: the
    // windows and the application are left to the end of the process.
    std::atexit([] {
        (void)Frame.release();
        (void)App.release();
        unlink(Path.c_str());
        rmdir(Path.substr(0, Path.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(Path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();

    tool::Samples expected{};
    if (size <= IMAGE_SIZE) {
        tool::Image image;
        image.fill(ERASED_BYTE);
        std::memcpy(image.data(), data, size);
        expected = tool::SamplesOf(image);
    }
    std::memset(valeur, 0x55, sizeof valeur);
    page_active = 3;
    std::strncpy(View->FileData->FileName, Path.c_str(), View->FileData->MaxPath - 1);

    // The box that refuses a long file is answered as soon as it is up.
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    answer.start(0);
    View->OpenFile();
    answer.stop();

    if (std::memcmp(valeur, expected.data(), MEMORY_SIZE) != 0 || IsDirty != 0)
        std::abort();
    if (size <= IMAGE_SIZE && (IsNewFile != 0 || page_active != 0))
        std::abort();
    return 0;
}
