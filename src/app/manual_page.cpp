/*
 * Turns CLI11's option and subcommand definitions into a roff page. ManualPage writes the sections
 * in order and takes names, value kinds, ranges and defaults from the live objects, while the
 * description, files, environment and exit status are fixed text. Options, Positionals and Usage
 * walk one App each and share the Shown filter, so hidden options stay out of all of them. Text
 * from the definitions passes through Roff once, and font marks are added after that, or their
 * backslashes would be escaped too.
 */
#include "app/manual_page.h"

#include <CLI/CLI.hpp>
#include <sstream>

namespace app {
namespace {

// Text safe in roff: backslashes and hyphens escaped, and no line starting with a control
// character ('.' or '\'').
std::string Roff(const std::string& text) {
    // "--seconds" becomes "\-\-seconds". A leading dot gets "\&" in front, which prints nothing
    // but stops roff from reading a request. Only the first character is guarded, so this holds
    // for text kept on one line.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

bool Shown(const CLI::Option* o) {
    return !o->get_group().empty();
}

// "--seconds SECONDS", "-h, --help": the names as the help shows them, with the value's kind.
std::string Synopsis(const CLI::Option* o) {
    // All names of the option, joined by commas, such as "-h,--help"; each is escaped and set bold
    // on its own.
    std::string names = o->get_name(false, true);
    std::string out;
    std::string name;
    std::istringstream parts(names);
    while (std::getline(parts, name, ',')) {
        if (!out.empty()) out += ", ";
        out += "\\fB" + Roff(name) + "\\fR";
    }
    // Size 0 marks a flag, which takes no value. For others CLI11 gives text like "FLOAT:0 to 3600
    // s": the part before the colon is the kind, and Description uses the rest.
    if (o->get_type_size() != 0) {
        std::string kind = o->get_type_name();
        if (auto colon = kind.find(':'); colon != std::string::npos) kind.resize(colon);
        if (!kind.empty()) out += " \\fI" + Roff(kind) + "\\fR";
    }
    return out;
}

// The help text, then what the value may be (the checks' own words) and its default.
std::string Description(const CLI::Option* o) {
    std::string text = o->get_description();
    std::string kind = o->get_type_name();
    std::vector<std::string> notes;
    if (auto colon = kind.find(':'); o->get_type_size() != 0 && colon != std::string::npos)
        notes.push_back(kind.substr(colon + 1));
    // Filled only for options defined with capture_default_str(), so the others show no default.
    // For --quit-after-win the range is the one note and gives " [0 to 3600 s]".
    if (!o->get_default_str().empty()) notes.push_back("default: " + o->get_default_str());
    if (!notes.empty()) text += " [" + CLI::detail::join(notes, "; ") + "]";
    return Roff(text);
}

void Options(std::ostream& out, const CLI::App& app) {
    for (const CLI::Option* o : app.get_options(Shown)) {
        if (o->get_positional()) continue;
        // .TP takes the next line as the tag and what follows as its body, so a synopsis must stay
        // on one line.
        out << ".TP\n" << Synopsis(o) << "\n" << Description(o) << "\n";
    }
}

void Positionals(std::ostream& out, const CLI::App& app) {
    for (const CLI::Option* o : app.get_options(Shown)) {
        if (!o->get_positional()) continue;
        out << ".TP\n\\fI" << Roff(o->get_name(true)) << "\\fR\n" << Description(o) << "\n";
    }
}

// For `run` this reads "wakeup run scene [options]"; for `solve` the level is not required and
// becomes "[level]".
std::string Usage(const CLI::App& sub) {
    std::string usage = "\\fBwakeup " + Roff(sub.get_name()) + "\\fR";
    for (const CLI::Option* o : sub.get_options(Shown)) {
        if (!o->get_positional()) continue;
        std::string name = "\\fI" + Roff(o->get_name(true)) + "\\fR";
        usage += " " + (o->get_required() ? name : "[" + name + "]");
    }
    return usage + " [\\fIoptions\\fR]";
}

}  // namespace

std::string ManualPage(const CLI::App& app, const std::string& version) {
    std::ostringstream out;
    out << ".TH WAKEUP 6 \"\" \"wakeup " << Roff(version) << "\" \"Games\"\n"
        << ".SH NAME\nwakeup \\- " << Roff(app.get_description()) << "\n"
        << ".SH SYNOPSIS\n\\fBwakeup\\fR [\\fIoptions\\fR]\n";
    // Without a filter CLI11 returns just the commands parsed on this command line, which would
    // leave them out of the page; a filter that accepts everything returns each one defined.
    const auto subs = app.get_subcommands([](const CLI::App*) { return true; });
    for (const CLI::App* sub : subs) out << ".br\n" << Usage(*sub) << "\n";
    // Already roff, so it does not go through Roff(): hyphens here are escaped by hand.
    out << ".SH DESCRIPTION\n"
           "Wake\\-Up Call is a physics puzzle game: in every level an alarm clock rests in a "
           "small scene of blocks and machines, and a monster sleeps nearby. Tap ice, sand, "
           "pushers, fans and belts until the clock comes to rest against the monster and wakes "
           "it. Without a command, \\fBwakeup\\fR starts the whole game in a window.\n"
           ".SH OPTIONS\n";
    Options(out, app);
    out << ".SH COMMANDS\n";
    for (const CLI::App* sub : subs) {
        out << ".SS " << Usage(*sub) << "\n" << Roff(sub->get_description()) << "\n";
        Positionals(out, *sub);
        Options(out, *sub);
    }
    out << ".SH FILES\n"
           ".TP\n\\fI$XDG_DATA_HOME/wakeup\\fR (else \\fI~/.local/share/wakeup\\fR)\n"
           "Saves (\\fIprefs.db\\fR), the log (\\fIwakeup.log\\fR), the events log "
           "(\\fIevents.jsonl\\fR) and the reminder schedule (\\fInotifications.json\\fR); "
           "\\fB\\-\\-data\\-dir\\fR puts them elsewhere.\n"
           ".TP\n\\fI$XDG_CONFIG_HOME/wakeup/services.json\\fR (else "
           "\\fI~/.config/wakeup/services.json\\fR)\n"
           "The player's settings for the online services, over the shipped ones.\n"
           ".TP\n\\fI$XDG_CACHE_HOME/wakeup/pictures\\fR (else \\fI~/.cache/wakeup/pictures\\fR)\n"
           "Pictures of the first screen kept between starts; safe to delete.\n"
           ".TP\n\\fI/usr/share/wakeup\\fR\n"
           "The game's data: levels, scenes, pictures, sounds and texts (found beside the "
           "executable, as \\fI../share/wakeup\\fR).\n"
           ".SH ENVIRONMENT\n"
           ".TP\n\\fBWAKEUP_ASSETS\\fR, \\fBWAKEUP_GEN_ASSETS\\fR\n"
           "Read the data, and the generated sounds, from these folders instead.\n"
           ".SH EXIT STATUS\n"
           "0 on success; 1 for a bad command line, a scene or level that cannot be loaded, or a "
           "failed run.\n";
    return out.str();
}

}  // namespace app
