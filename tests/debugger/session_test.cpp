// The debugger session's label files and watches, and the trace file.
#include "debugger/debug_session.h"
#include "debugger/trace_file.h"
#include "fake_machine.h"
#include "machine/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void WriteText(const TempFolder& folder, const std::string& name, const std::string& text) {
    folder.Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(DebugSession, LoadsLabelsAndSaysWhatItSkipped) {
    TempFolder folder;
    // Of the five lines, START, loop and data are labels and "what is this" is the one counted as
    // skipped. The comment line counts as neither.
    WriteText(folder, "game.sym",
              "START EQU 08000H\nloop: equ $8003\n; a comment\nwhat is this\ndata = 0x9000\n");
    DebugSession session;
    std::string message;
    ASSERT_TRUE(LoadSessionLabels(session, folder.File("game.sym"), message)) << message;
    EXPECT_EQ(message, "Loaded 3 labels from \"" + folder.File("game.sym") +
                           "\"; 1 line that is no label was skipped.");
    EXPECT_EQ(session.labels.Find(0x8003), "loop");
    // The file spells this name START, so finding it as "start" needs a lookup that disregards
    // case.
    EXPECT_EQ(session.labels.Value("start"), uint16_t(0x8000));

    // Files that give no labels leave the ones loaded as they were.
    WriteText(folder, "empty.sym", "; nothing\n");
    EXPECT_FALSE(LoadSessionLabels(session, folder.File("empty.sym"), message));
    EXPECT_EQ(message, "The file \"" + folder.File("empty.sym") + "\" holds no labels.");
    EXPECT_FALSE(LoadSessionLabels(session, folder.File("missing.sym"), message));
    EXPECT_TRUE(message.starts_with("The label file \"" + folder.File("missing.sym") +
                                    "\" cannot be read: "))
        << message;
    // Opening a FIFO for reading blocks until a writer comes, and there is none here, so a loader
    // that simply opened it would hang the test. Mode 0600 lets the owner read it, so the refusal
    // cannot come from the permissions.
    ASSERT_EQ(mkfifo(folder.File("pipe.sym").c_str(), 0600), 0);
    EXPECT_FALSE(LoadSessionLabels(session, folder.File("pipe.sym"), message))
        << "a FIFO is refused, not waited on";
    EXPECT_EQ(session.labels.Size(), 3u);
}

TEST(DebugSession, WatchesShowTheirValues) {
    FakeMachine machine;
    machine.Set(RegisterId::AF, 0x3C00);
    machine.Set(RegisterId::HL, 0x1234);
    machine.Set(RegisterId::SP, 0xFF00);
    // Low byte first, these two make the word 0xFFFB. W(sprite) - 0xFFFF - 1 is then 65531 - 65535
    // - 1 = -5, which comes out right only if the arithmetic is signed and does not wrap at 16
    // bits. (SP) reads the single byte 0xFB.
    machine.memory[0xFF00] = 0xFB;
    machine.memory[0xFF01] = 0xFF;
    DebugSession session;
    session.labels.Add("sprite", 0xFF00);
    std::string error;
    for (const char* text : {"A", "HL", "A == 0x3C", "W(sprite) - 0xFFFF - 1", "(SP)"})
        ASSERT_TRUE(session.watches.Add(text, &session.labels, error)) << error;
    // A refused watch must not be added: the list compared below holds just the five good ones.
    EXPECT_FALSE(session.watches.Add("HL +", &session.labels, error));
    EXPECT_FALSE(session.watches.Add("", &session.labels, error));
    EXPECT_EQ(error, "The watch has no expression");

    std::vector<std::string> shown;
    for (const Expression& watch : session.watches.All())
        shown.push_back(FormatWatchValue(watch, watch.Evaluate(machine)));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"0x3C (60)", "0x1234 (4660)", "true", "-5", "0xFB (251)"}));
    // Removing "A" moves the others down, so the four left have indexes 0 to 3 and 4 is now out of
    // range.
    EXPECT_TRUE(session.watches.Remove(0));
    EXPECT_FALSE(session.watches.Remove(4));
    EXPECT_EQ(session.watches.All().front().Text(), "HL");
}

TEST(TraceFile, AppearsWhenClosedWithALineForEachStep) {
    TempFolder folder;
    const std::string path = folder.File("run.trace");
    LabelTable labels;
    labels.Add("main", 0x8000);
    TraceFile trace;
    std::string reason;
    ASSERT_TRUE(trace.Open(path, reason)) << reason;
    trace.SetLabels(&labels);
    TraceStep step;
    step.tstate = 14;
    // The three bytes of the jump fill 0x7FFD to 0x7FFF.
    step.pc = 0x7FFD;
    step.code[0] = 0xC3; // JP main
    step.code[1] = 0x00;
    step.code[2] = 0x80;
    trace.Instruction(step);
    // The step still holds the jump's bytes and T-state. The interrupt's line repeats the 14 but
    // must leave the column of code bytes empty, hence the two tabs together in the expected text.
    step.pc = 0x8000;
    trace.Interrupt(step, 1);
    EXPECT_EQ(trace.Lines(), 2u);
    EXPECT_TRUE(folder.Read("run.trace").empty()) << "nothing under the name until closed";
    ASSERT_TRUE(trace.Close(reason)) << reason;
    const std::vector<uint8_t> bytes = folder.Read("run.trace");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, "14\t7FFD\tC3 00 80\tJP main\tAF=0000 BC=0000 DE=0000 HL=0000 IX=0000 "
                    "IY=0000 SP=0000\n"
                    "14\t8000\t\tinterrupt accepted, IM 1\tAF=0000 BC=0000 DE=0000 HL=0000 "
                    "IX=0000 IY=0000 SP=0000\n");
    // No working file may stay behind in the folder once the trace is closed.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"run.trace"});

    EXPECT_FALSE(trace.Open(folder.File("no/such/folder/run.trace"), reason));
    EXPECT_FALSE(reason.empty());
}

} // namespace
