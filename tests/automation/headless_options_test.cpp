/*
 * Tests how the arguments of a headless run are parsed, with no machine started. Argument lists go
 * through ParseHeadlessCommand, which answers with an action to run, refuse or show help, and with
 * the options or the problem that belong to it. Accepted lists are compared as whole
 * HeadlessOptions values, refused ones by the words of their message. The last tests cover the
 * help text and the check that decides whether a headless run is asked for at all.
 */
#include "automation/headless_options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits at white space only, and quotes mean nothing to it, so an argument that holds a space has
// to be given as a list instead.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The expectation does not end the test: when parsing is refused, the problem is printed and the
// comparison that follows still runs on the options returned.
HeadlessOptions Parsed(const std::vector<std::string>& arguments) {
    const HeadlessCommand command = ParseHeadlessCommand(arguments);
    EXPECT_EQ(command.action, HeadlessCommand::Action::Run) << command.problem;
    return command.options;
}

TEST(HeadlessOptions, EveryOptionTakesItsValue) {
    // Both ways of giving a value are mixed here, as the next argument and after an equals sign.
    // The first text to type ends in a backslash and the letter n, the second in a real newline,
    // and both must come out as a newline. The capitals in end.PNG must not get it refused.
    const HeadlessOptions options = Parsed({"--headless",
                                            "--model",
                                            "plus2a",
                                            "--exact",
                                            "--frames=0x10",
                                            "--until-pc",
                                            "0x8000",
                                            "--type",
                                            "10 PRINT \"hi\"\\n",
                                            "--type",
                                            "RUN\n",
                                            "--screenshot",
                                            "end.PNG",
                                            "--screenshot=end.scr",
                                            "--save",
                                            "out.szx",
                                            "--dump",
                                            "0x4000:6912:screen.bin",
                                            "--dump=23552:2:c:\\sysvars",
                                            "--wav",
                                            "run.wav",
                                            "--trace",
                                            "t.txt",
                                            "--labels",
                                            "l.sym",
                                            "--exit-code",
                                            "40000",
                                            "--timeout",
                                            "2.5",
                                            "game.tap"});
    // Starts from the defaults, so only what the arguments name is set below.
    HeadlessOptions expected;
    expected.model = 3;
    expected.exact = true;
    expected.frames = 16;
    expected.untilPc = 0x8000;
    // Repeated --type texts are joined in the order given, with nothing put between them.
    expected.type = "10 PRINT \"hi\"\nRUN\n";
    expected.screenshots = {"end.PNG", "end.scr"};
    expected.save = "out.szx";
    // Only the first two colons divide a dump, so a file name may hold a colon itself:
    // 23552:2:c:\sysvars is address 23552, length 2 and file c:\sysvars.
    expected.dumps = {{0x4000, 6912, "screen.bin"}, {23552, 2, "c:\\sysvars"}};
    expected.wav = "run.wav";
    expected.exitCodeAddress = 40000;
    expected.timeoutSeconds = 2.5;
    expected.trace = "t.txt";
    expected.labels = "l.sym";
    expected.file = "game.tap";
    EXPECT_EQ(options, expected);
}

TEST(HeadlessOptions, DefaultsAndTheEndOfOptions) {
    const HeadlessOptions plain = Parsed({"--headless"});
    EXPECT_EQ(plain, HeadlessOptions{});
    // After a bare double dash even the name of an option is taken as the file.
    EXPECT_EQ(Parsed({"--headless", "--", "--frames"}).file, "--frames");
    // A single dash is a file name too, not an unknown option.
    EXPECT_EQ(Parsed({"--headless", "-"}).file, "-");
    // Models are numbered 0 to 4 in the order of this list; the last branch of the chain stands
    // for plus2a, which is 3.
    for (const char* model : {"48", "128", "plus2", "plus2a", "plus3"})
        EXPECT_EQ(Parsed({"--headless", "--model", model}).model,
                  std::string(model) == "48"      ? 0
                  : std::string(model) == "128"   ? 1
                  : std::string(model) == "plus2" ? 2
                  : std::string(model) == "plus3" ? 4
                                                  : 3);
}

TEST(HeadlessOptions, BadUsageIsRefusedWithWhatWasWrong) {
    // Several rows sit just past a limit. 4294967296 is 2 to the power of 32, one more than 32
    // bits hold; 0x10000 is one past the last address; a dump of 2 bytes from 0xFFFF would need a
    // byte at 0x10000. C3 A9 is valid UTF-8 for U+00E9, which no key types, while C3 alone is a
    // sequence cut short. Other rows are valid option by option and refused only for the
    // combination.
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"--fast", "unknown option \"--fast\""},
        {"--frames", "--frames needs a number of frames"},
        {"--frames -1", "--frames takes a number of frames, not \"-1\""},
        {"--frames 12a", "--frames takes a number of frames, not \"12a\""},
        {"--frames 0x", "--frames takes a number of frames, not \"0x\""},
        {"--frames 4294967296", "--frames takes a number of frames, not \"4294967296\""},
        {"--until-pc 0x10000", "--until-pc takes an address from 0 to 0xFFFF, not \"0x10000\""},
        {"--exit-code 0xG", "--exit-code takes an address from 0 to 0xFFFF, not \"0xG\""},
        {"--model 16", "--model takes 48, 128, plus2, plus2a or plus3, not \"16\""},
        {"--exact=1", "--exact takes no value"},
        {"--dump 0x4000:10", "--dump takes ADDR:LENGTH:FILE, not \"0x4000:10\""},
        {"--dump 0x4000:10:", "--dump takes ADDR:LENGTH:FILE, not \"0x4000:10:\""},
        {"--dump 0xFFFF:2:x", "--dump's length \"2\" does not fit in memory from its address"},
        {"--dump 0:0:x", "--dump's length \"0\" does not fit in memory from its address"},
        {"--dump 65536:1:x", "--dump takes an address from 0 to 0xFFFF, not \"65536\""},
        {"--screenshot end.gif", "--screenshot writes a .png or a .scr file, not \"end.gif\""},
        {"--save end.tap", "--save writes a .sna, .z80 or .szx snapshot, not \"end.tap\""},
        {"--timeout 0", "--timeout takes a number of seconds above 0, not \"0\""},
        {"--timeout 1.", "--timeout takes a number of seconds above 0, not \"1.\""},
        {"--type [", "--type cannot type \"[\": the Spectrum has no key that types \"[\""},
        {"--type caf\xC3\xA9", "the Spectrum has no key that types U+00E9"},
        {"--type \xC3", "the text is not valid UTF-8"},
        {"one.sna two.sna", "only one file can be opened"},
        {"--frames 0 --until-pc 0", "--until-pc has nothing to stop on with --frames 0"},
        {"--labels l.sym", "--labels names the labels of a --trace, and there is none"},
        {"--trace t.txt game.rzx", "--trace cannot follow an input recording's playback"},
        // The first fault is the one named.
        {"--frames x --fast", "--frames takes a number of frames, not \"x\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = Words(c.line);
        // The rows leave out --headless; it goes in front, so a row that ends in an option without
        // its value still ends there.
        arguments.insert(arguments.begin(), "--headless");
        const HeadlessCommand command = ParseHeadlessCommand(arguments);
        EXPECT_EQ(command.action, HeadlessCommand::Action::Refuse) << c.line;
        // A search rather than an equality, because some rows give only part of the message.
        EXPECT_NE(command.problem.find(c.problem), std::string::npos)
            << c.line << ": " << command.problem;
    }
}

TEST(HeadlessOptions, HelpAnswersWhateverElseIsWrong) {
    // The unknown option comes first and would be refused by itself, yet the request for help
    // after it wins.
    EXPECT_EQ(ParseHeadlessCommand({"--headless", "--fast", "-h"}).action,
              HeadlessCommand::Action::ShowHelp);
    EXPECT_EQ(ParseHeadlessCommand({"--help", "--headless"}).action,
              HeadlessCommand::Action::ShowHelp);
    const std::string help = HeadlessUsageText("mirelt");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with the usage line, with the program name passed in put into it.
    EXPECT_EQ(help.rfind("Usage: mirelt --headless [OPTIONS] [FILE]\n", 0), 0u);
    // The space on each side makes the whole name match, not a piece of a longer word.
    for (const char* option :
         {"--model", "--exact", "--frames", "--until-pc", "--type", "--screenshot", "--save",
          "--dump", "--wav", "--exit-code", "--timeout", "--trace", "--labels", "--help"})
        EXPECT_NE(help.find(std::string(" ") + option + " "), std::string::npos) << option;
}

// The option counts wherever it stands, even after a file, but behind a bare double dash it is
// only a file name. This agrees with how the parser treats what follows the dashes.
TEST(HeadlessOptions, OnlyAnOptionAsksForAHeadlessRun) {
    EXPECT_TRUE(AsksForHeadlessRun({"game.sna", "--headless"}));
    EXPECT_FALSE(AsksForHeadlessRun({"game.sna"}));
    EXPECT_FALSE(AsksForHeadlessRun({"--", "--headless"}));
}

} // namespace
