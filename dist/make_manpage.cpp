// Writes the manual page, loopburst(6), from the program's own --help text, so the two never disagree.
//   lb_make_manpage OUT_FILE VERSION
// The help text's layout is read as it is printed: "Usage:" is the synopsis, the paragraph after it the
// description, an unindented line over indented ones a group of options, "  TERM   text" an item (deeper
// indented lines go on with its text), and "Heading: text" a section of its own.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/ProgramOptions.h"

namespace {
// Makes text literal for roff: a backslash becomes \e and a hyphen \-, so "--size" comes out as
// "\-\-size". Pass one output line at a time, since only the start of the string is guarded
// against being read as a request.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // A line that begins with a period or an apostrophe would be taken as a roff request and
    // vanish from the page; the zero-width \& in front keeps it as text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Gives npos for a line of spaces alone. Blocks drops such lines, which is why callers may hand
// the result straight to substr.
size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "--size WxH": the option in bold, its value in italics; any other term wholly in bold.
std::string Term(const std::string& term) {
    size_t space = term.find(' ');
    // An option without a value, or a term that doesn't start with a hyphen, goes here. "--size
    // WxH" passes on and becomes "\fB\-\-size\fR \fIWxH\fR".
    if (term.rfind("-", 0) != 0 || space == std::string::npos) return "\\fB" + Escape(term) + "\\fR";
    return "\\fB" + Escape(term.substr(0, space)) + "\\fR \\fI" + Escape(term.substr(space + 1)) + "\\fR";
}

// Splits the text into paragraphs at blank lines. No returned block is empty, which main relies on
// when it reads block[0]; empty text gives no blocks at all.
std::vector<std::vector<std::string>> Blocks(const std::string& text) {
    std::vector<std::vector<std::string>> blocks(1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(' ') == std::string::npos) {
            // Leading blank lines and runs of them open no further block.
            if (!blocks.back().empty()) blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    if (blocks.back().empty()) blocks.pop_back();
    return blocks;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lb_make_manpage OUT_FILE VERSION\n");
        return 2;
    }
    const std::string version = argv[2];
    std::ostringstream man;
    man << ".TH LOOPBURST 6 \"\" \"LoopBurst " << Escape(version) << "\" \"Games\"\n";
    man << ".SH NAME\nloopburst \\- a sliding\\-block puzzle game\n";

    auto blocks = Blocks(ProgramOptions::Usage());
    bool inOptions = false;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const auto& block = blocks[b];
        if (b == 0 && block[0].rfind("Usage: ", 0) == 0) {
            std::string synopsis = block[0].substr(7);
            size_t space = synopsis.find(' ');
            man << ".SH SYNOPSIS\n\\fB" << Escape(synopsis.substr(0, space)) << "\\fR";
            if (space != std::string::npos) man << " " << Escape(synopsis.substr(space + 1));
            man << "\n";
            continue;
        }
        if (b == 1) {
            man << ".SH DESCRIPTION\n";
            for (const auto& line : block) man << Escape(line.substr(Indent(line))) << "\n";
            continue;
        }
        size_t start = 0;
        const std::string& first = block[0];
        size_t colon = first.find(": ");
        if (Indent(first) == 0 && colon != std::string::npos && colon <= 20) {
            std::string text = first.substr(colon + 2);
            if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
                text[0] = static_cast<char>(text[0] - 'a' + 'A');
            man << ".SH " << Escape(Upper(first.substr(0, colon))) << "\n" << Escape(text) << "\n";
            inOptions = false;
            start = 1;
        } else if (Indent(first) == 0 && block.size() > 1 && Indent(block[1]) > 0) {
            if (!inOptions) man << ".SH OPTIONS\n";
            inOptions = true;
            man << ".SS " << Escape(first) << "\n";
            start = 1;
        }
        size_t itemIndent = std::string::npos;
        for (size_t i = start; i < block.size(); ++i) {
            const std::string& line = block[i];
            size_t indent = Indent(line);
            std::string rest = line.substr(indent);
            size_t gap = rest.find("  ");
            if (indent > 0 && (itemIndent == std::string::npos || indent <= itemIndent) &&
                gap != std::string::npos) {
                itemIndent = indent;
                man << ".TP\n"
                    << Term(rest.substr(0, gap)) << "\n"
                    << Escape(rest.substr(rest.find_first_not_of(' ', gap))) << "\n";
            } else if (indent > 0 && itemIndent != std::string::npos) {
                man << Escape(rest) << "\n";
            } else {
                if (itemIndent != std::string::npos) man << ".PP\n";
                itemIndent = std::string::npos;
                man << Escape(rest) << "\n";
            }
        }
    }

    man << ".SH FILES\n"
           ".TP\n\\fI$XDG_CONFIG_HOME/loopburst/loopburst.conf\\fR (else "
           "\\fI~/.config/loopburst/loopburst.conf\\fR)\n"
           "Settings of the window (see \\fBCONFIGURATION\\fR).\n"
           ".TP\n\\fI~/.local/share/tirvane/LoopBurst/\\fR\n"
           "The save file (the best score and the settings made in the game). Delete the folder to start "
           "afresh; \\fB\\-\\-data\\-dir\\fR names another folder.\n"
           ".TP\n\\fI/usr/share/games/loopburst/\\fR\n"
           "The game's own files, found from the program's place: \\fI../share/games/loopburst\\fR beside "
           "the folder that holds it (\\fI/usr/games\\fR).\n"
           ".SH ENVIRONMENT\n"
           ".TP\n\\fBLOOPBURST_ASSETS\\fR\n"
           "A folder searched for the game's files before its own.\n"
           ".TP\n\\fBXDG_CONFIG_HOME\\fR\n"
           "Where the configuration folder lies.\n";

    std::ofstream out(argv[1], std::ios::binary);
    out << man.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "lb_make_manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
