/*
 * Drives lnk::COMUNICAPAINEL over a pseudo-terminal that stands in for COM1, and checks both the
 * bytes that come out and the message boxes shown. The environment variable LUMORA_COM1 points the
 * port name at the terminal, and a Recorder wrapped round the real CommApi notes the writes and
 * closes on their way to it. Boxes are answered by a BoxAnswerer, whose answer must be queued
 * before the call, since the boxes are modal. A second group of cases points the port at a path
 * that cannot be opened and expects the failure box with no write or close.
 */
#include "link/serial/comm_port.h"
#include "link/transmission.h"
#include "platform/win/comm.h"
#include "platform/win/error.h"
#include "tests/support/gui_box_answerer.h"
#include "tests/support/pty.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using testgui::BoxAnswerer;
using testsupport::PseudoTerminal;
using testsupport::ScopedEnv;

// A 54-character frame.
const std::string kFrame = "[L1][FR]PROMOCAO[P5][FL]ABERTO ATE AS 22 HORAS![P3][F]";
// sizeof counts the terminating zero, hence the - 1. The "54 bytes" box texts below depend on this
// length, so changing the frame means changing them too.
static_assert(sizeof "[L1][FR]PROMOCAO[P5][FL]ABERTO ATE AS 22 HORAS![P3][F]" - 1 == 54);

// Records every write and close the driver makes while passing them on to the
// real device, and can make chosen writes fail: a write error of a real
// serial line cannot be produced on a pseudo-terminal.
struct Recorder {
    // One entry per WriteFile call, failed ones included, so the size counts attempts and not
    // delivered bytes.
    std::vector<std::string> writes;
    int closes = 0;
    std::size_t boxesAtClose = 0;
    int failWrite = -1; // index of the write to fail, -1 for none
    // Not owned; may stay null, and boxesAtClose is then 0.
    const BoxAnswerer* boxes = nullptr;

    // The returned functions capture this, so the Recorder must outlive the ScopedCommApi that
    // installs them. The tests declare it first for that reason.
    win::CommApi api()
    {
        win::CommApi a = win::realCommApi();
        // Copied before the members of a are replaced, so the wrappers forward to the real
        // functions and not to themselves.
        const win::CommApi real = a;
        a.WriteFile = [this, real](win::HANDLE h, win::LPCVOID buffer, win::DWORD size,
                                   win::LPDWORD written, void* overlapped) -> win::BOOL {
            // Taken before the entry is added, so it counts from zero: failWrite = 3 fails the
            // fourth write.
            const int index = static_cast<int>(writes.size());
            writes.emplace_back(static_cast<const char*>(buffer), size);
            if (index == failWrite) {
                win::SetLastError(win::ERROR_GEN_FAILURE);
                if (written != nullptr)
                    *written = 0;
                return 0;
            }
            return real.WriteFile(h, buffer, size, written, overlapped);
        };
        a.CloseHandle = [this, real](win::HANDLE h) -> win::BOOL {
            ++closes;
            // Sampled before the real close, so it tells whether a box had already been answered
            // while the port was still open.
            boxesAtClose = boxes != nullptr ? boxes->records().size() : 0;
            return real.CloseHandle(h);
        };
        return a;
    }
};

void expectBox(const testgui::BoxRecord& box, const std::string& text, const std::string& title)
{
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.text.toStdString(), text);
    EXPECT_EQ(box.title.toStdString(), title);
    EXPECT_EQ(box.buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
    EXPECT_TRUE(box.modal);
}

TEST(SerialTransmission, FrameGoesOutCharacterByCharacterAndTheFlagSAsksForTheBox)
{
    struct Case {
        std::string_view name;
        std::optional<std::string> flag;
        bool box;
    };
    const Case cases[] = {
        {"S", "S", true},
        {"N", "N", false},
        {"no flag", std::nullopt, false},
        {"lower-case s", "s", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok()) << pty.error();
        ScopedEnv device("LUMORA_COM1", pty.slaveName());
        BoxAnswerer boxes;
        if (c.box)
            boxes.answer(QMessageBox::Ok);
        Recorder recorder;
        recorder.boxes = &boxes;
        win::ScopedCommApi api(recorder.api());

        EXPECT_TRUE(lnk::COMUNICAPAINEL("COM1", kFrame, static_cast<long>(kFrame.size()), c.flag));

        EXPECT_EQ(pty.read(kFrame.size()), kFrame);
        // Fatal on a mismatch, because the loop below indexes writes by position in the frame.
        ASSERT_EQ(recorder.writes.size(), kFrame.size());
        for (std::size_t i = 0; i < kFrame.size(); ++i)
            EXPECT_EQ(recorder.writes[i], kFrame.substr(i, 1)) << "write " << i;
        EXPECT_FALSE(serial::ISOPEN_PORT());
        EXPECT_EQ(recorder.closes, 1);
        if (c.box) {
            ASSERT_EQ(boxes.records().size(), 1u);
            expectBox(boxes.records()[0], "  54 bytes Transmitidos   ", "  Informação ");
            // The port stayed open until the operator closed the box.
            EXPECT_EQ(recorder.boxesAtClose, 1u);
        } else {
            EXPECT_TRUE(boxes.records().empty());
        }
    }
}

TEST(SerialTransmission, TheBoxShowsTheCallersCountWhateverReachedThePort)
{
    struct Case {
        std::string_view name;
        long count;
        int failWrite;
        const char* text;
    };
    // The count is right-aligned in four characters: 7 gets three blanks, 54 gets two, and 12345
    // does not fit and becomes four asterisks.
    const Case cases[] = {
        {"count 7 for a longer frame", 7, -1, "   7 bytes Transmitidos   "},
        {"count 54", 54, -1, "  54 bytes Transmitidos   "},
        {"count over four digits", 12345, -1, "**** bytes Transmitidos   "},
        {"a write fails, the rest goes on", 54, 3, "  54 bytes Transmitidos   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok()) << pty.error();
        ScopedEnv device("LUMORA_COM1", pty.slaveName());
        BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        Recorder recorder;
        recorder.failWrite = c.failWrite;
        win::ScopedCommApi api(recorder.api());

        EXPECT_TRUE(lnk::COMUNICAPAINEL("COM1", kFrame, c.count, "S"));

        // With failWrite = 3 the lost character is the first "]", so "[L1[FR]..." arrives: 53
        // characters, though 54 writes were tried and the box still says 54.
        std::string expected = kFrame;
        if (c.failWrite >= 0)
            expected.erase(static_cast<std::size_t>(c.failWrite), 1);
        EXPECT_EQ(pty.read(expected.size()), expected);
        EXPECT_EQ(recorder.writes.size(), kFrame.size());
        ASSERT_EQ(boxes.records().size(), 1u);
        expectBox(boxes.records()[0], c.text, "  Informação ");
    }
}

TEST(SerialTransmission, PortThatDoesNotOpenShowsOnlyTheOpenFailureBox)
{
    const char* base = std::getenv("TMPDIR");
    // The parent directory does not exist either, so the open fails. An unset or empty TMPDIR
    // falls back to /tmp.
    const std::filesystem::path missing =
        std::filesystem::path(base != nullptr && *base != '\0' ? base : "/tmp") /
        "lumora-no-such-serial-device" / "tty";
    struct Case {
        std::string_view name;
        std::string port;
        std::optional<std::string> flag;
        const char* text;
    };
    // The failure box does not depend on the flag, unlike the count box, and its text carries the
    // port name as the caller gave it.
    const Case cases[] = {
        {"default port, flag S", "COM1", "S", "Erro na abertura da porta COM1"},
        {"default port, flag N", "COM1", "N", "Erro na abertura da porta COM1"},
        {"default port, no flag", "COM1", std::nullopt, "Erro na abertura da porta COM1"},
        {"another port", "COM3", "S", "Erro na abertura da porta COM3"},
        {"a name that is no port", "LPT1", "S", "Erro na abertura da porta LPT1"},
    };
    ScopedEnv com1("LUMORA_COM1", missing.string());
    ScopedEnv com3("LUMORA_COM3", missing.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxAnswerer boxes;
        boxes.answer(QMessageBox::Ok);
        Recorder recorder;
        win::ScopedCommApi api(recorder.api());

        // The result is true even though nothing was sent, so a caller cannot detect a failed open
        // from it.
        EXPECT_TRUE(lnk::COMUNICAPAINEL(c.port, kFrame, static_cast<long>(kFrame.size()), c.flag));

        EXPECT_TRUE(recorder.writes.empty());
        EXPECT_EQ(recorder.closes, 0);
        EXPECT_FALSE(serial::ISOPEN_PORT());
        ASSERT_EQ(boxes.records().size(), 1u);
        expectBox(boxes.records()[0], c.text, "Information");
    }
}

} // namespace
