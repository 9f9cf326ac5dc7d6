/*
 * Lays out and draws UTF-8 labels with SDL_ttf, falling back through a chain of font files when a
 * face lacks a character. A font name resolves to a cached list of files, which open lazily at the
 * wanted size. LayoutText decodes the text, picks a face per code point, wraps it and positions
 * runs that share a face; RenderLayout then opens the same chain again and merges the runs into
 * one surface. The two meet through face indexes, so both need the same style. One mutex guards
 * both caches.
 */
#include "platform/ui/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace fs = std::filesystem;

namespace wk::fonts {
namespace {

// The helpers in this namespace expect the lock to be held already and must not take it
// themselves: std::mutex is not recursive.
std::mutex g_mutex;  // SDL_ttf and FreeType are not thread-safe

struct FaceSpec {
    fs::path file;
    bool synthBold = false;
    bool operator==(const FaceSpec&) const = default;
};

// Open fonts by file, synthetic bold and pixel size. A null value records a file that failed to
// open, so it is not tried again until the cache is cleared.
std::map<std::tuple<std::string, bool, int>, TTF_Font*>& OpenFonts() {
    static struct Cache {
        std::map<std::tuple<std::string, bool, int>, TTF_Font*> fonts;
        ~Cache() {
            for (auto& [k, f] : fonts)
                if (f) TTF_CloseFont(f);
        }
    } cache;
    return cache.fonts;
}

// Entries are added but not erased, and map nodes do not move, so Faces can keep pointers into a
// chain. A name is resolved once: font files added later are not noticed for it.
std::map<std::pair<std::string, bool>, std::vector<FaceSpec>> g_chains;
std::set<std::string> g_logged;

void LogOnce(const std::string& line) {
    if (g_logged.insert(line).second) Log::Write(line);
}

// A failed start is tried again on the next call, though the same message is logged once.
bool EnsureInit() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() == 0) return true;
    LogOnce(std::string("Text: SDL_ttf could not start: ") + TTF_GetError());
    return false;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The faces of the default family and "Arial.ttf" come from the system's font packages, in the
// folders where Debian installs them (fonts-dejavu-core, fonts-liberation2, fonts-wqy-microhei);
// a fonts/ folder of the generated assets goes first, so a run can bring faces of its own.
fs::path SystemFont(const char* file) {
    fs::path own = paths::GeneratedAssets() / "fonts" / file;
    if (fs::is_regular_file(own)) return own;
    const std::string_view name(file);
    const char* folder = name.starts_with("DejaVu")       ? "/usr/share/fonts/truetype/dejavu"
                         : name.starts_with("Liberation") ? "/usr/share/fonts/truetype/liberation2"
                                                          : "/usr/share/fonts/truetype/wqy";
    // The path is returned without a check; add in Resolve logs and drops a file that is not
    // there.
    return fs::path(folder) / file;
}

fs::path FindFontFile(const std::string& name) {
    fs::path p(name);
    if (p.is_absolute()) return fs::exists(p) ? p : fs::path{};
    // Refuses two dots anywhere in the name, so a relative name cannot climb out of the font
    // folders.
    if (name.find("..") != std::string::npos) return {};
    for (const fs::path& dir : {paths::GeneratedAssets() / "fonts", paths::Assets() / "fonts"}) {
        std::vector<fs::path> candidates{dir / name};
        // Endings are tried only for a name without one. "Foo.Bold" counts as having the extension
        // ".Bold", so "Foo.Bold.ttf" has to be asked for in full.
        if (!p.has_extension()) {
            candidates.push_back(dir / (name + ".ttf"));
            candidates.push_back(dir / (name + ".ttc"));
            candidates.push_back(dir / (name + ".otf"));
        }
        for (auto& c : candidates)
            if (fs::is_regular_file(c)) return c;
    }
    return {};
}

// Builds the fallback order: the named face, the default face, then the CJK collection. Missing
// files are logged and left out, so the chain can be empty when none of the fonts is installed.
std::vector<FaceSpec> Resolve(const std::string& name, bool bold) {
    std::vector<FaceSpec> chain;
    auto add = [&](fs::path file, bool synth) {
        FaceSpec spec{std::move(file), synth};
        // Drops repeats, as when the default font is asked for and then added again as the
        // fallback.
        if (std::find(chain.begin(), chain.end(), spec) != chain.end()) return;
        if (!fs::is_regular_file(spec.file)) {
            LogOnce("Text: font file missing: " + spec.file.string());
            return;
        }
        chain.push_back(std::move(spec));
    };
    auto addDefault = [&] {
        if (bold)
            add(SystemFont("DejaVuSans-Bold.ttf"), false);
        else
            add(SystemFont("DejaVuSans.ttf"), false);
    };

    std::string key = Lower(name);
    if (key.empty() || key == "default") {
        addDefault();
    } else if (key == "arial.ttf" || key == "arial") {
        add(SystemFont(bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf"), false);
    } else if (key == "arial bold.ttf" || key == "arial-bold.ttf" || key == "arialbd.ttf" ||
               key == "arial bold") {
        add(SystemFont("LiberationSans-Bold.ttf"), false);
    } else if (fs::path file = FindFontFile(name); !file.empty()) {
        std::string stem = Lower(file.stem().string());
        // Bold is synthesised unless the file name already says bold, which would otherwise be
        // thickened twice.
        add(file, bold && stem.find("bold") == std::string::npos);
    } else {
        LogOnce("Text: font \"" + name + "\" not found; using the default font");
        addDefault();
    }
    addDefault();
    add(SystemFont("wqy-microhei.ttc"), bold);
    return chain;
}

const std::vector<FaceSpec>& Chain(const std::string& name, bool bold) {
    auto key = std::make_pair(name, bold);
    auto it = g_chains.find(key);
    if (it == g_chains.end()) it = g_chains.emplace(key, Resolve(name, bold)).first;
    return it->second;
}

// Opens face 0 of the file or returns the cached font. The bold style is set once on the shared
// font, which works because synthBold is part of the key.
TTF_Font* Open(const FaceSpec& spec, int size) {
    auto& cache = OpenFonts();
    auto key = std::make_tuple(spec.file.string(), spec.synthBold, size);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(spec.file.c_str(), size, 0);
    if (!font) {
        LogOnce("Text: cannot open font " + spec.file.string() + ": " + TTF_GetError());
    } else if (spec.synthBold) {
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    cache[key] = font;
    return font;
}

// The chain at a size. Each face opens when a label first needs it: the fallback faces are
// large (the CJK collection alone costs milliseconds a size) and most labels never reach them.
// Faces that fail to open are left out, so face i is the i-th one that opens.
class Faces {
  public:
    Faces() = default;
    // Keeps a pointer to the chain, which must outlive this object. A default-made Faces has no
    // chain, so empty() is true.
    Faces(const std::vector<FaceSpec>& chain, int size) : chain_(&chain), size_(size) {}

    // Null past the last face that opens.
    TTF_Font* Font(std::size_t i) const {
        // next_ counts the specs tried and fonts_ those that opened. If the second of three files
        // fails, Font(1) tries it, moves on and returns the third. specs_ grows in step, so
        // Spec(i) is valid once Font(i) has returned a font.
        while (fonts_.size() <= i && chain_ && next_ < chain_->size()) {
            const FaceSpec& spec = (*chain_)[next_++];
            if (TTF_Font* font = Open(spec, size_)) {
                fonts_.push_back(font);
                specs_.push_back(&spec);
            }
        }
        return i < fonts_.size() ? fonts_[i] : nullptr;
    }
    // The face description that Font(i) was opened from.
    const FaceSpec& Spec(std::size_t i) const { return *specs_[i]; }
    bool empty() const { return !Font(0); }

  private:
    const std::vector<FaceSpec>* chain_ = nullptr;
    int size_ = 0;
    mutable std::size_t next_ = 0;
    mutable std::vector<TTF_Font*> fonts_;
    mutable std::vector<const FaceSpec*> specs_;
};

Faces OpenChain(const TextStyle& style) {
    if (!EnsureInit()) return {};
    int size = std::clamp(style.pixelSize, 1, 1000);
    const auto& chain = Chain(style.font, style.bold);
    // Best-fit labels try many sizes; start over rather than grow without bound. Never while a
    // chain is half open: its fonts are in use until the caller returns.
    auto& cache = OpenFonts();
    // Makes room for the whole chain in advance, since its faces open later, one by one. With 94
    // fonts cached, a chain of three would reach 97 and clears the cache first.
    if (cache.size() + chain.size() > 96) {
        for (auto& [k, font] : cache)
            if (font) TTF_CloseFont(font);
        cache.clear();
    }
    return Faces(chain, size);
}

// --- code point classes

bool IsMark(char32_t c) {
    // Characters that belong to the one before them. BreakBefore and the forced breaks in
    // WrapParagraph do not separate them from it.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x200B && c <= 0x200D) || (c >= 0x3099 && c <= 0x309A);
}

bool IsBreakingSpace(char32_t c) {
    // The no-break space U+00A0 is not listed, so it neither allows a break nor is trimmed at a
    // line's end.
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Scripts written without spaces: a line may break between any two characters.
bool IsCjk(char32_t c) {
    if (c >= 0x3130 && c <= 0x318F) return false;  // Hangul jamo: Korean breaks at spaces
    // Hangul syllables lie outside these ranges too, so Korean words stay whole.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing marks, small kana and the like, which should not start a line. BreakBefore asks this
// only beside a CJK character; after a space a break is allowed regardless.
bool NoBreakBefore(char32_t c) {
    static const std::u32string chars =
        U"、。，．：；？！）」』】〕〉》〙〗ー…‥々ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
        U"・゛゜ヽヾゝゞ〜"
        U"！），．：；？］｝｡｣､･ｰ.,:;!?)]}%";
    return chars.find(c) != std::u32string::npos;
}

bool NoBreakAfter(char32_t c) {
    static const std::u32string chars = U"（「『【〔〈《〘〖［｛｢([{";
    return chars.find(c) != std::u32string::npos;
}

// Writes one to four bytes, six bits in each continuation byte: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct Cp {
    char32_t c;
    int face;
};

// Picks the face of every code point; marks stay with their base letter's face when it has them.
std::vector<Cp> AssignFaces(const std::u32string& text, const Faces& faces, int* missing) {
    std::vector<Cp> out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Carriage returns are dropped, so indexes into the result need not match those of the
        // input.
        if (c == '\r') continue;
        if (c == '\t') c = ' ';
        int face = -1;
        if (c == '\n') {
            // A newline is not drawn; face 0 is a valid index that adds no fallback face to the
            // line height.
            face = 0;
        } else {
            if (IsMark(c) && !out.empty() && out.back().c != '\n' &&
                TTF_GlyphIsProvided32(faces.Font(out.back().face), c))
                face = out.back().face;
            // Takes the first face in chain order that has the character, opening further faces
            // just as far as the search needs.
            for (std::size_t i = 0; face < 0; ++i) {
                TTF_Font* font = faces.Font(i);
                if (!font) break;
                if (TTF_GlyphIsProvided32(font, c)) face = static_cast<int>(i);
            }
            if (face < 0) {
                // Zero-width joiners and the like may be absent everywhere; they draw nothing.
                if (!IsMark(c) && missing) ++*missing;
                // A character no face has joins the run before it, so it does not split the run.
                face = !out.empty() ? out.back().face : 0;
            }
        }
        out.push_back({c, face});
    }
    return out;
}

class Measurer {
  public:
    Measurer(const std::vector<Cp>& cps, const Faces& faces) : cps_(cps), faces_(faces) {}

    // Width of [b, e) drawn as runs of one face each.
    int Width(std::size_t b, std::size_t e) const {
        // Splits at face changes just as LayoutText does for its pieces, so wrapping measures what
        // will be drawn.
        int total = 0;
        std::size_t i = b;
        while (i < e) {
            std::size_t j = i;
            std::string run;
            while (j < e && cps_[j].face == cps_[i].face) AppendUtf8(run, cps_[j++].c);
            total += RunWidth(cps_[i].face, run);
            i = j;
        }
        return total;
    }
    int RunWidth(int face, const std::string& run) const {
        int w = 0, h = 0;
        // A run that cannot be measured counts as having no width.
        if (run.empty() || TTF_SizeUTF8(faces_.Font(face), run.c_str(), &w, &h) != 0) return 0;
        return w;
    }

  private:
    const std::vector<Cp>& cps_;
    const Faces& faces_;
};

bool BreakBefore(const std::vector<Cp>& cps, std::size_t i) {
    // Needs i of at least 1. Spaces stay with the word before them: "ab cd" can break before "c"
    // but not before the space.
    char32_t prev = cps[i - 1].c, cur = cps[i].c;
    if (IsMark(cur) || IsBreakingSpace(cur)) return false;
    if (IsBreakingSpace(prev)) return true;
    return (IsCjk(prev) || IsCjk(cur)) && !NoBreakBefore(cur) && !NoBreakAfter(prev);
}

// Line ranges of one paragraph [b, e) (no newlines inside), greedy.
void WrapParagraph(const std::vector<Cp>& cps, std::size_t b, std::size_t e, int wrap,
                   const Measurer& m, std::vector<std::pair<std::size_t, std::size_t>>& lines) {
    if (wrap <= 0 || b == e) {
        // An empty paragraph still yields one empty range, which keeps a blank line's height.
        lines.emplace_back(b, e);
        return;
    }
    std::size_t lineStart = b;
    int lineW = 0;
    std::size_t wb = b;
    while (wb < e) {
        std::size_t we = wb + 1;
        while (we < e && !BreakBefore(cps, we)) ++we;
        // The fit is tested without trailing spaces, while lineW counts them for the next word.
        // With wrap 100, "aaaa " of width 50 leaves room for a word of 50, but one of 51 starts a
        // new line.
        std::size_t ce = we;
        while (ce > wb && IsBreakingSpace(cps[ce - 1].c)) --ce;
        int content = m.Width(wb, ce);
        // The first word of a line is not moved down, as that would leave an empty line above it.
        if (lineStart != wb && lineW + content > wrap) {
            lines.emplace_back(lineStart, wb);
            lineStart = wb;
            lineW = 0;
        }
        if (lineStart == wb && content > wrap) {
            // A word longer than the line: break it between characters.
            std::size_t s = wb;
            while (s < ce && m.Width(s, ce) > wrap) {
                // Takes at least one character with its marks, so the loop advances even when that
                // alone is wider than the wrap. With wrap 25 and five characters of width 10, two
                // lines of two are cut off and the fifth starts the line that following words
                // join.
                std::size_t k = s + 1;
                while (k < ce && IsMark(cps[k].c)) ++k;
                while (k < ce) {
                    std::size_t next = k + 1;
                    while (next < ce && IsMark(cps[next].c)) ++next;
                    if (m.Width(s, next) > wrap) break;
                    k = next;
                }
                lines.emplace_back(s, k);
                s = k;
            }
            lineStart = s;
            lineW = m.Width(s, we);
        } else {
            lineW += m.Width(wb, we);
        }
        wb = we;
    }
    lines.emplace_back(lineStart, e);
}

// The share of a line's spare width that goes on its left.
float AlignFactor(HAlign a) {
    return a == HAlign::Left ? 0.f : a == HAlign::Center ? 0.5f : 1.f;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // Tested before the continuation bytes are read, so a sequence cut off at the end is not
        // read past.
        bool good = len > 0 && i + len <= s.size();
        for (int k = 1; good && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) good = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!good || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // One replacement character per rejected byte, then decoding resumes at the next byte:
            // a lone E2 82 at the end gives two.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Without a usable font ok stays false; empty text gives ok with no pieces and no size. A
// wrapWidth of zero or less breaks lines at newlines alone.
Layout LayoutText(std::string_view utf8, const TextStyle& style, int wrapWidth) {
    std::lock_guard lock(g_mutex);
    Layout layout;
    Faces faces = OpenChain(style);
    if (faces.empty()) return layout;
    layout.ok = true;
    std::vector<Cp> cps = AssignFaces(DecodeUtf8(utf8), faces, &layout.missingGlyphs);
    if (cps.empty()) return layout;
    Measurer m(cps, faces);

    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t p = 0;
    // Runs one past the end to close the last paragraph, so "a\n" makes two lines, the second
    // empty.
    for (std::size_t i = 0; i <= cps.size(); ++i)
        if (i == cps.size() || cps[i].c == '\n') {
            WrapParagraph(cps, p, i, wrapWidth, m, ranges);
            p = i + 1;
        }

    // One line height for the whole label, from every face it uses.
    std::set<int> used{0};
    for (auto& c : cps) used.insert(c.face);
    int ascent = 0, descent = 0;
    for (int f : used) {
        ascent = std::max(ascent, TTF_FontAscent(faces.Font(f)));
        descent = std::min(descent, TTF_FontDescent(faces.Font(f)));
    }
    // SDL_ttf gives the descent as a negative number: ascent 15 and descent -4 make a box of 19.
    int box = ascent - descent;
    int skip = std::max(TTF_FontLineSkip(faces.Font(0)), box);
    // A negative spacing counts as zero, and lines still advance by at least one pixel.
    int step = std::max(1, static_cast<int>(std::lround(skip * std::max(0.f, style.lineSpacing))));

    std::vector<std::vector<Piece>> lines;
    // Trailing spaces are cut so they do not push centred or right-aligned text off its place.
    for (auto [b, e] : ranges) {
        while (e > b && IsBreakingSpace(cps[e - 1].c)) --e;
        std::vector<Piece> line;
        int x = 0;
        std::size_t i = b;
        while (i < e) {
            std::size_t j = i;
            Piece piece;
            piece.face = cps[i].face;
            while (j < e && cps[j].face == piece.face) AppendUtf8(piece.utf8, cps[j++].c);
            piece.w = m.RunWidth(piece.face, piece.utf8);
            piece.x = x;
            // Puts the faces of a line on one baseline: with a label ascent of 15, a face whose
            // ascent is 12 starts 3 pixels lower.
            piece.y = static_cast<int>(lines.size()) * step + ascent -
                      TTF_FontAscent(faces.Font(piece.face));
            x += piece.w;
            line.push_back(std::move(piece));
            i = j;
        }
        layout.lineWidths.push_back(x);
        layout.width = std::max(layout.width, x);
        lines.push_back(std::move(line));
    }
    // The last line takes its box, not a full step: three lines with step 30 and box 19 are 79
    // high.
    layout.height = step * static_cast<int>(lines.size() - 1) + box;

    float k = AlignFactor(style.align);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // A line of 60 in a layout 100 wide moves 20 when centred and 40 when right-aligned.
        int dx = static_cast<int>(std::lround((layout.width - layout.lineWidths[l]) * k));
        for (auto& piece : lines[l]) {
            piece.x += dx;
            layout.pieces.push_back(std::move(piece));
        }
    }
    return layout;
}

// The style must be the one the layout was made with, as each piece's face is looked up in the
// chain reopened from it. The caller frees the surface; null means there was nothing to draw or no
// font or surface could be had.
SDL_Surface* RenderLayout(const Layout& layout, const TextStyle& style, unsigned char r,
                          unsigned char g, unsigned char b) {
    if (!layout.ok || layout.pieces.empty() || layout.width <= 0 || layout.height <= 0)
        return nullptr;
    std::lock_guard lock(g_mutex);
    Faces faces = OpenChain(style);
    if (faces.empty()) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // One colour everywhere: only coverage differs, so pieces are merged by their alpha alone.
    // Blending colour into transparent pixels would darken the glyph edges.
    Uint32 rgb = (Uint32(r) << 16) | (Uint32(g) << 8) | Uint32(b);
    auto* dst = static_cast<Uint32*>(out->pixels);
    // Pitch is in bytes and may include padding, so rows are stepped by it and not by the width.
    int dstPitch = out->pitch / 4;
    for (int y = 0; y < out->h; ++y) std::fill_n(dst + y * dstPitch, out->w, rgb);

    for (const Piece& piece : layout.pieces) {
        TTF_Font* font = piece.utf8.empty() ? nullptr : faces.Font(piece.face);
        if (!font) continue;
        SDL_Surface* glyphs =
            TTF_RenderUTF8_Blended(font, piece.utf8.c_str(), {255, 255, 255, 255});
        if (!glyphs) continue;
        if (glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyphs);
            glyphs = conv;
            if (!glyphs) continue;
        }
        SDL_LockSurface(glyphs);
        const auto* src = static_cast<const Uint32*>(glyphs->pixels);
        int srcPitch = glyphs->pitch / 4;
        for (int y = 0; y < glyphs->h; ++y) {
            int dy = piece.y + y;
            // Glyph surfaces may reach outside the layout box; pixels beyond the output are
            // skipped.
            if (dy < 0 || dy >= out->h) continue;
            for (int x = 0; x < glyphs->w; ++x) {
                int dx = piece.x + x;
                if (dx < 0 || dx >= out->w) continue;
                Uint32 sa = src[y * srcPitch + x] >> 24;
                if (!sa) continue;
                Uint32& d = dst[dy * dstPitch + dx];
                Uint32 da = d >> 24;
                // Adds coverage where pieces overlap without passing 255: 128 over 128 gives 128 +
                // 63 = 191.
                Uint32 a = sa + da * (255 - sa) / 255;
                d = (a << 24) | rgb;
            }
        }
        SDL_UnlockSurface(glyphs);
        SDL_FreeSurface(glyphs);
    }
    return out;
}

SDL_Surface* RenderText(std::string_view utf8, const TextStyle& style, int wrapWidth,
                        unsigned char r, unsigned char g, unsigned char b) {
    // Must not hold the lock, as both calls take it. The font cache may be cleared in between,
    // which is harmless because RenderLayout looks its fonts up again.
    return RenderLayout(LayoutText(utf8, style, wrapWidth), style, r, g, b);
}

// Lists the files in fallback order without opening them, so SDL_ttf need not have started.
std::vector<fs::path> FaceChain(const std::string& font, bool bold) {
    std::lock_guard lock(g_mutex);
    std::vector<fs::path> out;
    for (auto& spec : Chain(font, bold)) out.push_back(spec.file);
    return out;
}

std::vector<GlyphChoice> ChooseFaces(std::string_view utf8, const TextStyle& style) {
    std::lock_guard lock(g_mutex);
    std::vector<GlyphChoice> out;
    Faces faces = OpenChain(style);
    if (faces.empty()) return out;
    for (const Cp& cp : AssignFaces(DecodeUtf8(utf8), faces, nullptr)) {
        if (cp.c == '\n') continue;
        GlyphChoice choice;
        choice.codepoint = cp.c;
        choice.file = faces.Spec(cp.face).file;
        // False when no face has the character; file then names the face it was given instead.
        choice.provided = TTF_GlyphIsProvided32(faces.Font(cp.face), cp.c) != 0;
        out.push_back(std::move(choice));
    }
    return out;
}

}  // namespace wk::fonts
