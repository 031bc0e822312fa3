/*
 * Turns the argument list into a HeadlessCommand that says to run, show help or refuse.
 * Parser::Parse walks the arguments once, looks each option up in optionNames and hands it with
 * its value to Take, which checks the value and stores it in options. A mistake does not end the
 * walk: Refuse keeps the first problem and drops later ones. Checks that involve several options
 * come after the loop, so the order on the command line does not affect them. AsksForHeadlessRun
 * is a separate scan that needs no parsing.
 */
#include "automation/headless_options.h"

#include "automation/typed_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

enum class Option {
    model,
    exact,
    frames,
    untilPc,
    type,
    screenshot,
    save,
    dump,
    wav,
    exitCode,
    timeout,
    trace,
    labels,
    help,
};

// A null value steers the parsing as well as the wording: Parse then refuses "=" and leaves the
// next argument alone.
struct OptionName {
    const char* name;
    Option option;
    const char* value; // what the value is called in messages; nullptr for none
};

// The size must equal the number of rows. A spare element would have a null name, which Parse
// cannot compare with a string.
constexpr std::array<OptionName, 15> optionNames = {{
    {"--model", Option::model, "a model"},
    {"--exact", Option::exact, nullptr},
    {"--frames", Option::frames, "a number of frames"},
    {"--until-pc", Option::untilPc, "an address"},
    {"--type", Option::type, "the text to type"},
    {"--screenshot", Option::screenshot, "a file name"},
    {"--save", Option::save, "a file name"},
    {"--dump", Option::dump, "ADDR:LENGTH:FILE"},
    {"--wav", Option::wav, "a file name"},
    {"--exit-code", Option::exitCode, "an address"},
    {"--timeout", Option::timeout, "a number of seconds"},
    {"--trace", Option::trace, "a file name"},
    {"--labels", Option::labels, "a file name"},
    {"--help", Option::help, nullptr},
    {"-h", Option::help, nullptr},
}};

// The position is the model number stored in options.model, so "plus2" gives 2 and the order must
// follow the machine's numbering.
constexpr std::array<const char*, 5> modelNames = {"48", "128", "plus2", "plus2a", "plus3"};

std::string Lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Only the text is put in lower case, so `ending` must be given that way: "A.SCR" matches ".scr".
// The size is tested first because the unsigned subtraction would wrap for a shorter text.
bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           Lower(text.substr(text.size() - ending.size())) == ending;
}

// Decimal or 0x hex, no sign, at most `largest`.
std::optional<uint64_t> Number(const std::string& text, uint64_t largest) {
    // "0x" alone is too short to count as hex; it is read as decimal and fails at the "x".
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t start = hex ? 2 : 0;
    // Catches empty text, since the hex prefix is recognised only with something after it.
    if (text.size() == start) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const unsigned char c = text[i];
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (hex && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + uint64_t(digit);
        // Tested after each digit, so the value is within the limit before the next multiplication
        // and cannot overflow 64 bits with the limits used here. With a limit of 65535, "65536"
        // passes as 6553 and is refused at the last digit.
        if (value > largest) return std::nullopt;
    }
    return value;
}

// A whole number as Number reads it, or a decimal fraction ("2.5"); more than zero.
std::optional<double> Seconds(const std::string& text) {
    // A billion seconds is 10^15 microseconds, which still fits the 64-bit deadline the run
    // computes.
    constexpr uint64_t largest = 1000000000;
    if (const auto whole = Number(text, largest)) {
        if (*whole == 0) return std::nullopt;
        return double(*whole);
    }
    const size_t point = text.find('.');
    // Digits are needed on both sides of the point: "0.5" is taken, ".5" and "5." are not.
    if (point == std::string::npos || point == 0 || point + 1 == text.size()) return std::nullopt;
    const auto units = Number(text.substr(0, point), largest);
    const std::string fraction = text.substr(point + 1);
    // The digit check comes before stod, which would otherwise accept an exponent: "2.5e3" is
    // refused here.
    if (!units || !std::ranges::all_of(fraction, [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const double seconds = double(*units) + std::stod("0." + fraction);
    // "0.0" passes the digit checks and is caught here.
    if (seconds <= 0) return std::nullopt;
    return seconds;
}

// "\n" is ENTER; everything else stands for itself.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before another character, is kept. The backslash has no
        // escape of its own, so two of them before an "n" give one backslash and then ENTER.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Collects the state of one command line and never resets it, so each parse needs a new Parser.
class Parser {
  public:
    HeadlessCommand Parse(const std::vector<std::string>& arguments);

  private:
    void Take(const OptionName& option, const std::string& value);
    // Only records the problem; the caller must itself skip storing the bad value.
    void Refuse(const std::string& why) {
        if (problem.empty()) problem = why;
    }
    std::optional<uint16_t> Address(const std::string& option, const std::string& value) {
        const auto address = Number(value, 0xFFFF);
        if (!address) Refuse(option + " takes an address from 0 to 0xFFFF, not \"" + value + "\"");
        // The cast loses nothing, as Number has already limited the value to 0xFFFF.
        return address ? std::optional<uint16_t>(uint16_t(*address)) : std::nullopt;
    }
    void Dump(const std::string& value);

    HeadlessOptions options;
    std::string problem;
    bool help = false;
};

// Splits at the first two colons only, so the file name may hold more: "0x4000:6912:C:/a.bin"
// gives the path "C:/a.bin".
void Parser::Dump(const std::string& value) {
    const size_t first = value.find(':');
    // With no first colon, `second` becomes npos too, so one test below covers either colon
    // missing. That test also refuses an empty file name.
    const size_t second = first == std::string::npos ? first : value.find(':', first + 1);
    if (second == std::string::npos || second + 1 == value.size()) {
        Refuse("--dump takes ADDR:LENGTH:FILE, not \"" + value + "\"");
        return;
    }
    const auto address = Address("--dump", value.substr(0, first));
    const std::string lengthText = value.substr(first + 1, second - first - 1);
    // The limit is one above the highest address, so that all 65536 bytes can be asked for from
    // address 0.
    const auto length = Number(lengthText, 0x10000);
    // Address has already recorded the problem; leaving here keeps the empty optional from being
    // read below.
    if (!address) return;
    // The sum is made in 64 bits and cannot wrap. From 0xFFFF a length of 1 gives 0x10000 and is
    // accepted, a length of 2 is refused.
    if (!length || *length == 0 || *address + *length > 0x10000) {
        Refuse("--dump's length \"" + lengthText + "\" does not fit in memory from its address");
        return;
    }
    options.dumps.push_back({*address, uint32_t(*length), value.substr(second + 1)});
}

// When an option is repeated, the last value wins, except that screenshots, dumps and typed text
// add up. Options without a value get an empty string.
void Parser::Take(const OptionName& option, const std::string& value) {
    const std::string name = option.name;
    switch (option.option) {
    case Option::model: {
        const auto found = std::ranges::find(modelNames, Lower(value));
        if (found == modelNames.end())
            Refuse("--model takes 48, 128, plus2, plus2a or plus3, not \"" + value + "\"");
        else
            options.model = int(found - modelNames.begin());
        break;
    }
    case Option::exact: options.exact = true; break;
    case Option::frames:
        if (const auto frames = Number(value, UINT32_MAX))
            options.frames = uint32_t(*frames);
        else
            Refuse("--frames takes a number of frames, not \"" + value + "\"");
        break;
    case Option::untilPc: options.untilPc = Address(name, value); break;
    case Option::exitCode: options.exitCodeAddress = Address(name, value); break;
    case Option::type: {
        // Several are typed one after another.
        const std::string text = Unescaped(value);
        std::vector<TypingKey> keys;
        std::string why;
        if (KeysForText(text, keys, why))
            options.type += text;
        else
            Refuse("--type cannot type \"" + value + "\": " + why);
        break;
    }
    case Option::screenshot:
        // The ending is checked here because the run writes a PNG for whatever is not .scr.
        if (EndsWith(value, ".png") || EndsWith(value, ".scr"))
            options.screenshots.push_back(value);
        else
            Refuse("--screenshot writes a .png or a .scr file, not \"" + value + "\"");
        break;
    case Option::save:
        // SpectrumHeadlessMachine::Save writes a Z80 for an ending it does not know, so others are
        // turned away here.
        if (EndsWith(value, ".sna") || EndsWith(value, ".z80") || EndsWith(value, ".szx"))
            options.save = value;
        else
            Refuse("--save writes a .sna, .z80 or .szx snapshot, not \"" + value + "\"");
        break;
    case Option::dump: Dump(value); break;
    case Option::wav: options.wav = value; break;
    case Option::timeout:
        if (const auto seconds = Seconds(value))
            options.timeoutSeconds = *seconds;
        else
            Refuse("--timeout takes a number of seconds above 0, not \"" + value + "\"");
        break;
    case Option::trace: options.trace = value; break;
    case Option::labels: options.labels = value; break;
    case Option::help: help = true; break;
    }
}

HeadlessCommand Parser::Parse(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as file names, as does everything after "--",
        // which lets a file such as "-game.tap" be opened.
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--headless") continue;
        const size_t equals = argument.find('=');
        // Without "=" the position is npos and substr takes the whole argument.
        const std::string name = argument.substr(0, equals);
        const auto found =
            std::ranges::find_if(optionNames, [&](const OptionName& o) { return name == o.name; });
        if (found == optionNames.end()) {
            Refuse("unknown option \"" + argument + "\"");
            continue;
        }
        if (!found->value) {
            if (equals != std::string::npos)
                Refuse(name + " takes no value");
            else
                Take(*found, {});
            continue;
        }
        if (equals != std::string::npos) {
            // Split at the first "=" only: "--type=A=1" passes on "A=1".
            Take(*found, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so "--type --exact" types
            // "--exact"; the increment keeps the loop from reading it again as an option.
            Take(*found, arguments[++i]);
        } else {
            Refuse(name + " needs " + found->value);
        }
    }
    if (files.size() > 1) Refuse("only one file can be opened");
    // An unset frame count does not equal 0, so this refuses only an explicit --frames 0.
    if (options.untilPc && options.frames == 0u)
        Refuse("--until-pc has nothing to stop on with --frames 0");
    if (!options.labels.empty() && options.trace.empty())
        Refuse("--labels names the labels of a --trace, and there is none");
    if (!files.empty()) options.file = files.front();
    // Has to follow the assignment of options.file, which it reads.
    if (!options.trace.empty() && EndsWith(options.file, ".rzx"))
        Refuse("--trace cannot follow an input recording's playback");

    HeadlessCommand command;
    // The options are filled in even for a refusal, so callers must look at the action first. It
    // stays Run when neither branch below applies.
    command.options = options;
    // Asking for help always gets an answer, whatever else is wrong.
    if (help) {
        command.action = HeadlessCommand::Action::ShowHelp;
    } else if (!problem.empty()) {
        command.action = HeadlessCommand::Action::Refuse;
        command.problem = problem;
    }
    return command;
}

} // namespace

// Stops at "--" as Parse does, so a file called "--headless" after it does not count as the
// switch.
bool AsksForHeadlessRun(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") return false;
        if (argument == "--headless") return true;
    }
    return false;
}

HeadlessCommand ParseHeadlessCommand(const std::vector<std::string>& arguments) {
    return Parser().Parse(arguments);
}

// The default of 3000 frames and the exit statuses are written out here, so they must be changed
// together with headlessDefaultFrames and HeadlessStatus.
std::string HeadlessUsageText(const std::string& programName) {
    return "Usage: " + programName +
           " --headless [OPTIONS] [FILE]\n"
           "Runs the machine with no window, no sound device and no display, as fast as the\n"
           "host allows, with the program's default settings, and exits with a status a\n"
           "script can test.\n"
           "\n"
           "FILE is opened as File > Open opens it: a snapshot, a tape (loaded by itself), a\n"
           "ROM image or an RZX input recording. Numbers are decimal or 0x hex.\n"
           "\n"
           "  --model 48|128|plus2|plus2a|plus3\n"
           "                        the model (default 48)\n"
           "  --exact               exact hardware timing\n"
           "  --frames N            run N frames after the start and the load, then finish;\n"
           "                        0 loads and finishes at once. Without it the run finishes\n"
           "                        when --until-pc is met, or after 3000 frames\n"
           "  --until-pc ADDR       finish when an instruction at ADDR is about to run\n"
           "  --type TEXT           type TEXT once the machine is ready for keys (after the\n"
           "                        boot or the tape's load); \\n is ENTER\n"
           "  --screenshot FILE     at the end, the picture with its border at 1x (.png) or\n"
           "                        the screen memory (.scr); may be given several times\n"
           "  --save FILE           at the end, a snapshot (.sna, .z80 or .szx)\n"
           "  --dump ADDR:LENGTH:FILE\n"
           "                        at the end, LENGTH bytes of memory from ADDR (as paged\n"
           "                        in) to FILE; may be given several times\n"
           "  --wav FILE            the run's sound as a 16-bit mono WAV at 44100 Hz\n"
           "  --exit-code ADDR      exit with the byte at ADDR at the end\n"
           "  --timeout SECONDS     give up after this much time: a message, status 124\n"
           "  --trace FILE          every instruction of the run, a line each, to FILE\n"
           "  --labels FILE         an assembler's label file, for the names in the trace\n"
           "  -h, --help            show this text and end\n"
           "\n"
           "Exit status: 0 when the run finished (or the byte of --exit-code), 1 when a file\n"
           "could not be read or written, 2 for bad usage, 3 when --until-pc was not met\n"
           "within --frames, 124 on --timeout.\n";
}
