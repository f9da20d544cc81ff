// Seeded random messages to the real view: mouse, scroll codes, sizes and
// commands, every modal they open answered at random. After each message
// the editing state must hold together, and New, Open and closing must
// never drop changes without the save prompt.
//
// Three seeds run in ctest; for long runs, scripts/random-messages
// (ZANDREL_RANDOM_SEEDS, ZANDREL_RANDOM_MESSAGES).
#include <QCloseEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>
#include <sstream>

#include "modal_helpers.h"
#include "program_fixture.h"
#include "res/resources.h"
#include "temp_folder.h"

namespace {

// Draws each message from one seeded generator and sends it straight to the view, so a command
// that opens a modal does not return until that modal ends. A timer polling inside the modal's
// loop gives the answer, drawing from the same generator and counting the save prompts it meets.
// The command's caller then compares that count, the page memory and the dirty flag with what it
// noted beforehand. The global editing state is checked after every message, and a log of recent
// messages and modals goes into the failure text.
const QString PromptTitle = QString::fromUtf8("Le contenu de la mémoire a changé");

// "3" is seeds 1 to 3, "5-9" seeds 5 to 9, "4,17" those two.
std::vector<unsigned> Seeds()
{
    // An unset and an empty variable both fall back to the default. Text that std::stoul cannot
    // read as a number throws and fails the test.
    const char* text = std::getenv("ZANDREL_RANDOM_SEEDS");
    const std::string wanted = text && *text ? text : "1-3";
    std::vector<unsigned> seeds;
    std::istringstream in(wanted);
    for (std::string part; std::getline(in, part, ',');) {
        const size_t dash = part.find('-');
        if (dash != std::string::npos) {
            // Both ends are included, and a range may stand among single seeds: "5-7,12" gives 5,
            // 6, 7 and 12. "4-4" runs seed 4 alone.
            const unsigned from = static_cast<unsigned>(std::stoul(part.substr(0, dash)));
            const unsigned to = static_cast<unsigned>(std::stoul(part.substr(dash + 1)));
            for (unsigned s = from; s <= to; ++s)
                seeds.push_back(s);
        } else if (wanted.find(',') == std::string::npos && wanted.find('-') == std::string::npos) {
            // Only a text with neither comma nor dash is a count. In "4,17" the part "4" has no
            // dash, but the comma in the whole text sends it to the branch below as a single seed.
            for (unsigned s = 1; s <= std::stoul(part); ++s)
                seeds.push_back(s);
        } else {
            seeds.push_back(static_cast<unsigned>(std::stoul(part)));
        }
    }
    return seeds;
}

int MessagesPerSeed()
{
    const char* text = std::getenv("ZANDREL_RANDOM_MESSAGES");
    return text && *text ? std::atoi(text) : 250;
}

// Messages and modal answers share Rng, so one more or one fewer Pick anywhere shifts every later
// choice of a seed.
class RandomMessages : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Gives the file dialog an existing folder to be offered as if it were a file.
        std::filesystem::create_directories(folder / "a-folder");
        // Polls for modals; it runs inside each modal's own loop.
        Answerer = new QTimer(qApp);
        QObject::connect(Answerer, &QTimer::timeout, Answerer, [this] { AnswerModal(); });
        Answerer->start(10);
    }

    void TearDown() override
    {
        // The timer's handler uses this fixture, and its parent qApp outlives the test, so it must
        // go before the fixture is taken down.
        delete Answerer;
        ProgramTest::TearDown();
    }

    // Both ends are included and from must not exceed to. Chance(30) is thus true for the draws 0
    // to 29 out of 0 to 99.
    int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(Rng); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }

    // Positions inside, near and far outside the client area.
    int Coordinate(int size)
    {
        // Draws 3 and 4 both reach the default, so two in five fall inside. An empty client area
        // gives Pick(0, 0), not a reversed range.
        switch (Pick(0, 4)) {
        case 0: return Pick(-30, -1);
        case 1: return Pick(size, size + 40);
        case 2: return Pick(-32768, 32767);
        default: return Pick(0, std::max(size - 1, 0));
        }
    }

    void AnswerModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("answered").toBool())
            return;
        // Marked before answering, because further polls can find the same modal still active and
        // would answer it again.
        modal->setProperty("answered", true);
        // A timer does not fire again while its own handler runs: the modals
        // this answer opens get a poll of their own.
        auto* nested = new QTimer(modal);
        // The nested timer belongs to the modal and is deleted with it.
        QObject::connect(nested, &QTimer::timeout, nested, [this] { AnswerModal(); });
        nested->start(10);
        Log("  modal: " + modal->windowTitle().toStdString());
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Counts only boxes with exactly this title, and before the click that may end the
            // modal's loop. SendCommand looks at whether the count moved.
            Prompts += box->windowTitle() == PromptTitle;
            const QList<QAbstractButton*> buttons = box->buttons();
            buttons[Pick(0, static_cast<int>(buttons.size()) - 1)]->click();
        } else if (qobject_cast<QFileDialog*>(modal)) {
            // SetUp creates "a-folder" but not "missing". In 30 of 100 cases no name is chosen and
            // the dialog is cancelled.
            const char* names[] = {"a.bin", "b.BIN", "a-folder", "missing/c.bin"};
            if (!Chance(30))
                ChooseFile(folder / names[Pick(0, 3)])(modal);
            // A folder is entered, a missing file refused: the dialog stays.
            if (modal->isVisible())
                CancelDialog()(modal);
        } else {
            AnswerDialog(modal);
        }
    }

    void AnswerDialog(QWidget* d)
    {
        const QString title = d->windowTitle();
        auto* list = d->findChild<QListWidget*>();
        if (title == "Type de signal") {
            const QList<QRadioButton*> options = d->findChildren<QRadioButton*>();
            if (Chance(80))
                options[Pick(0, static_cast<int>(options.size()) - 1)]->click();
        } else if (list && title == "Selection de la page active") {
            // Rows 0 to 7 are the range StateProblem accepts for page_active.
            list->setCurrentRow(Pick(0, 7));
            if (Chance(30))
                ClickButton(d, QString::fromUtf8("Remise à Zéro"));  // its box is answered in its own loop
        } else if (list) {
            // The texts mix the limits 0 and 255 with 256, an empty field, a letter and a leading
            // zero.
            auto* field = d->findChild<QLineEdit*>();
            const char* values[] = {"", "0", "7", "255", "256", "x", "012"};
            for (int edits = Pick(0, 3); edits > 0; --edits) {
                list->setCurrentRow(Pick(0, 255));
                ClickButton(d, "Change");
                field->setText(QString::fromUtf8(values[Pick(0, 6)]));
                ClickButton(d, Chance(70) ? "Accepte" : "Abandon");
            }
        }
        if (Chance(15)) {
            QCloseEvent close;
            QApplication::sendEvent(d, &close);  // the title bar's close
        }
        // The close event may already have hidden the dialog. If it is still visible and the first
        // click returns false, OK is tried, and after that a plain close, so that the modal's loop
        // does not wait on.
        if (d->isVisible() && !ClickButton(d, Chance(70) ? "OK" : "Cancel"))
            ClickButton(d, "OK");
        if (d->isVisible())
            d->close();
    }

    void Log(const std::string& line)
    {
        // Callers log before they send, so the trace already names the message should the program
        // stop inside it.
        if (std::getenv("ZANDREL_RANDOM_TRACE"))
            fprintf(stderr, "%s\n", line.c_str());
        History.push_back(line);
        // Keeps the last 40 lines; the 41st pushes out the oldest. Modals take lines too, so this
        // covers fewer than 40 messages when dialogs open.
        if (History.size() > 40)
            History.pop_front();
    }

    std::string HistoryText() const
    {
        std::string text;
        for (const std::string& line : History)
            text += line + "\n";
        return text;
    }

    // One random message; empty, or what went wrong.
    std::string SendOne()
    {
        const TRect client = view->GetClientRect();
        // Of 100 draws, 40 are mouse messages, 30 scrolls, 12 sizes and 18 commands or closes.
        const int kind = Pick(0, 99);
        std::ostringstream what;
        if (kind < 40) {
            const UINT msgs[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
            const UINT msg = msgs[Pick(0, 2)];
            const int x = Coordinate(client.Width());
            const int y = Coordinate(client.Height());
            what << "mouse " << msg << " at " << x << "," << y;
            Log(what.str());
            // MAKELPARAM keeps 16 bits per coordinate, while a direct call can pass up to 32767 *
            // 4 = 131068.
            if (Chance(20)) {
                // Straight to the handler, past what a message can carry.
                const TPoint far(x * Pick(1, 4), y * Pick(1, 4));
                if (msg == WM_MOUSEMOVE)
                    view->EvMouseMove(0, far);
                else
                    view->EvLButtonDown(MK_LBUTTON, far);
            } else {
                view->SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
            }
        } else if (kind < 70) {
            const int code = Pick(0, 8);
            // Half the positions stay around the 256 samples, the rest use the full 16 bits a
            // scroll message can carry.
            const int pos = Chance(50) ? Pick(0, 260) : Pick(0, 65535);
            what << "scroll " << code << " pos " << pos;
            Log(what.str());
            view->SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), 0);
        } else if (kind < 82) {
            // At 10 pixels a column, 2560 is the width from which all 256 samples fit and the
            // scroll range becomes 0.
            const int width = Chance(30) ? Pick(2560, 3000) : Pick(0, 1200);
            const int height = Pick(0, 500);
            what << "size " << width << "x" << height;
            Log(what.str());
            QWidget* top = OuterWidgetOf(*frame)->window();
            top->resize(std::max(width, 1), std::max(height, 1) + 60);
            ProcessEvents();
            // The resize above never goes below 1, so this is how the view gets a width or height
            // of 0, or a size that differs from its real one.
            if (Chance(30))
                view->SendMessage(WM_SIZE, 0, MAKELPARAM(width, height));
        } else {
            return SendCommand();
        }
        return "";
    }

    std::string SendCommand()
    {
        // The final 0 is no command: it stands for closing and leads to CanClose, which only asks,
        // so the view remains for the next message.
        const uint16_t commands[] = {CMD_NEW, CMD_OPEN, CMD_SAVE, CMD_SAVEAS, CMD_EDIT,
                                     CMD_SELECTTYPE, CMD_SELECTPAGE, CMD_ABOUT, 0};
        const uint16_t command = commands[Pick(0, 8)];
        Log(command ? "command " + std::to_string(command) : "close");
        // Taken before sending, since the command itself may change the flag, the memory and the
        // prompt count.
        const bool dirty = IsDirty != 0;
        std::array<uint8_t, MEMORY_SIZE> before;
        std::memcpy(before.data(), valeur, MEMORY_SIZE);
        const int prompts = Prompts;
        bool mayClose = false;
        if (command)
            view->SendMessage(WM_COMMAND, command, 0);
        else
            mayClose = view->CanClose();
        // Without a prompt, dirty contents must come through untouched: same bytes, still dirty,
        // closing refused. Once a prompt was shown, any outcome passes, as its random answer may
        // have allowed the loss.
        const bool guarded = command == CMD_NEW || command == CMD_OPEN || command == 0;
        if (guarded && dirty && Prompts == prompts) {
            if (std::memcmp(before.data(), valeur, MEMORY_SIZE) != 0 || IsDirty == 0 || mayClose)
                return "changes dropped without the save prompt";
        }
        return "";
    }

    static std::string StateProblem()
    {
        // Indexed by signal_type, so type 2 requires xfirst 224. The range check comes first and
        // keeps the index within the table.
        static constexpr int16_t Firsts[] = {0, 192, 224, 240};
        std::ostringstream problem;
        // 256 itself is allowed: the scroll maximum is 256 less the visible columns, as with 9
        // visible and 247, so a view too narrow for one column can reach it.
        if (xorg < 0 || xorg > 256)
            problem << "xorg " << xorg << "; ";
        if (page_active < 0 || page_active > 7)
            problem << "page_active " << page_active << "; ";
        if (signal_type < 0 || signal_type > 3)
            problem << "signal_type " << signal_type << "; ";
        else if (xfirst != Firsts[signal_type])
            problem << "xfirst " << xfirst << " for signal_type " << signal_type << "; ";
        if (curx < 0)
            problem << "curx " << curx << "; ";
        return problem.str();
    }

    std::mt19937 Rng;
    TempFolder folder;
    QTimer* Answerer = nullptr;
    // Never reset between seeds; only the difference across one command matters.
    int Prompts = 0;
    std::deque<std::string> History;
};

TEST_F(RandomMessages, TheStateHoldsAndNoChangeIsDroppedUnasked)
{
    const int messages = MessagesPerSeed();
    for (unsigned seed : Seeds()) {
        SCOPED_TRACE(testing::Message() << "ZANDREL_RANDOM_SEEDS=" << seed);
        // All seeds use the same window and folder, so its size and any saved files carry over;
        // only the editing state, the generator and the log start afresh.
        ResetEditingState();
        Rng.seed(seed);
        History.clear();
        for (int i = 0; i < messages; ++i) {
            std::string problem = SendOne();
            // Painting at once makes each state reach the drawing code before the next message can
            // replace it. The assertion then ends the test at the first problem, so the log closes
            // with the message that caused it.
            UpdateWindow(*view);  // Paint reads the page at the state reached
            problem += StateProblem();
            ASSERT_EQ(problem, "") << "message " << i << "; the last ones:\n" << HistoryText();
        }
    }
}

} // namespace
