/*
 * Parses assembler label lines into a table of names and values. Loading reads the whole file into
 * a string, cuts it at each newline and hands the pieces to a line reader, whose verdict of blank,
 * label or unknown feeds the counts. Labels go into a temporary table first, so the caller's table
 * changes only when at least one was read.
 */
#include "disassembler/label_file.h"

#include "disassembler/number_text.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

enum class LineKind { blank, label, unknown };

LineKind ReadLine(std::string_view line, LabelTable& table) {
    // Without a ';' find gives npos and substr keeps the whole line. Trimming also removes the
    // '\r' of a file with CRLF line ends.
    line = Trim(line.substr(0, line.find(';')));
    if (line.empty()) return LineKind::blank;
    if (!StartsName(line.front())) return LineKind::unknown;
    size_t end = 1;
    while (end < line.size() && InName(line[end]))
        ++end;
    const std::string_view name = line.substr(0, end);
    std::string_view rest = line.substr(end);
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    rest = Trim(rest);
    if (!rest.empty() && rest.front() == '=') {
        rest.remove_prefix(1);
    } else {
        // The letters are taken as one whole word, so that EQUAL is not accepted as EQU followed
        // by a value.
        size_t word = 0;
        while (word < rest.size() && IsLetter(rest[word]))
            ++word;
        const std::string_view directive = rest.substr(0, word);
        // Setting bit 0x20 turns an upper-case letter into its lower-case form.
        if (directive.size() != 3 || (directive[0] | 0x20) != 'e' || (directive[1] | 0x20) != 'q' ||
            (directive[2] | 0x20) != 'u')
            return LineKind::unknown;
        rest.remove_prefix(word);
    }
    const std::optional<uint16_t> value = NumberValue(Trim(rest));
    if (!value || !table.Add(name, *value)) return LineKind::unknown;
    return LineKind::label;
}

} // namespace

LabelFileCount ReadLabels(std::string_view text, LabelTable& table) {
    LabelFileCount count;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        switch (ReadLine(text.substr(0, end), table)) {
        case LineKind::blank: break;
        case LineKind::label: ++count.labels; break;
        case LineKind::unknown: ++count.skipped; break;
        }
        // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return count;
}

bool LoadLabelFile(const std::string& path, LabelTable& table, LabelFileCount& count,
                   std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        error = "Cannot read the label file \"" + path + "\".";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    LabelTable loaded;
    const LabelFileCount read = ReadLabels(text, loaded);
    if (read.labels == 0) {
        error = "The file \"" + path + "\" holds no labels.";
        return false;
    }
    table = std::move(loaded);
    count = read;
    return true;
}
