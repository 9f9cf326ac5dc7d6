// artsheet: contact sheet of every SVG in a folder, rasterised by SDL_image exactly as the game
// loads them. Each sprite is fitted into a square cell and drawn twice: over a checkerboard (to
// see transparency) and over a sky-blue tile (the usual level backdrop).
//
//   artsheet [--size N] [--cols C] [--out FILE] FOLDER
//   artsheet --unit N [--width W] [--out FILE] FOLDER
//
// --unit renders every sprite at game scale instead: its shorter side is N pixels (a 4:1 block
// with --unit 40 comes out 160x40), packed in rows up to W pixels wide (default 1600).
//
// The sheet has no labels: each sprite's position on the sheet is printed to stdout, with the
// part of it that is at least half opaque (as fractions of its width and height).

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPad = 6;

void fill(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rc{x, y, w, h};
    SDL_FillRect(s, &rc, SDL_MapRGB(s->format, r, g, b));
}

void checkerboard(SDL_Surface* s, int x, int y, int size) {
    const int sq = std::max(4, size / 8);
    for (int j = 0; j < size; j += sq) {
        for (int i = 0; i < size; i += sq) {
            const bool dark = ((i / sq) + (j / sq)) % 2 != 0;
            const Uint8 v = dark ? 150 : 215;
            fill(s, x + i, y + j, std::min(sq, size - i), std::min(sq, size - j), v, v, v);
        }
    }
}

// Loads an SVG keeping its aspect ratio. With `shortSide` false its longer side is `size`
// pixels, otherwise its shorter side is.
SDL_Surface* loadSized(const std::string& path, int size, bool shortSide) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw == nullptr) return nullptr;
    SDL_Surface* img = IMG_LoadSizedSVG_RW(rw, size, 0);
    if (img != nullptr && (shortSide ? img->h < size : img->h > size)) {
        SDL_FreeSurface(img);
        SDL_RWseek(rw, 0, RW_SEEK_SET);
        img = IMG_LoadSizedSVG_RW(rw, 0, size);
    }
    SDL_RWclose(rw);
    return img;
}

// Fraction of the sprite (0..1 on each axis) covered by pixels at least half opaque, printed so
// colliders can be matched to the drawn edges.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box opaqueBox(SDL_Surface* img) {
    int minX = img->w, minY = img->h, maxX = -1, maxY = -1;
    SDL_LockSurface(img);
    for (int y = 0; y < img->h; ++y) {
        const auto* row = static_cast<const Uint8*>(img->pixels) + y * img->pitch;
        for (int x = 0; x < img->w; ++x) {
            Uint32 px = 0;
            SDL_memcpy(&px, row + x * img->format->BytesPerPixel, img->format->BytesPerPixel);
            Uint8 r, g, b, a;
            SDL_GetRGBA(px, img->format, &r, &g, &b, &a);
            if (a >= 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    SDL_UnlockSurface(img);
    if (maxX < 0) return {};
    return {static_cast<double>(minX) / img->w, static_cast<double>(minY) / img->h,
            static_cast<double>(maxX + 1) / img->w, static_cast<double>(maxY + 1) / img->h};
}

struct Sprite {
    std::string name;
    SDL_Surface* img = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // the sprite's two tiles, side by side
};

int usage() {
    std::fprintf(stderr,
                 "usage: artsheet [--size N] [--cols C] [--out FILE] FOLDER\n"
                 "       artsheet --unit N [--width W] [--out FILE] FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 96;
    int cols = 6;
    int unit = 0;
    int maxWidth = 1600;
    std::string out = "/tmp/artsheet.png";
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--size" || a == "-s") && i + 1 < argc) {
            size = std::atoi(argv[++i]);
        } else if ((a == "--cols" || a == "-c") && i + 1 < argc) {
            cols = std::atoi(argv[++i]);
        } else if ((a == "--unit" || a == "-u") && i + 1 < argc) {
            unit = std::atoi(argv[++i]);
        } else if ((a == "--width" || a == "-w") && i + 1 < argc) {
            maxWidth = std::atoi(argv[++i]);
        } else if ((a == "--out" || a == "-o") && i + 1 < argc) {
            out = argv[++i];
        } else if (!a.empty() && a[0] != '-' && folder.empty()) {
            folder = a;
        } else {
            return usage();
        }
    }
    if (folder.empty() || size < 8 || cols < 1 || (unit != 0 && unit < 4) || maxWidth < 64) {
        return usage();
    }

    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".svg")
            files.push_back(e.path().string());
    }
    if (ec) {
        std::fprintf(stderr, "artsheet: cannot read %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    if (files.empty()) {
        std::fprintf(stderr, "artsheet: no .svg files in %s\n", folder.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());

    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "artsheet: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }

    // Load and lay out: a fixed grid of square tiles, or rows of game-scale tiles.
    std::vector<Sprite> sprites;
    int failures = 0;
    int sheetW = 0, sheetH = 0;
    int rowX = 0, rowY = 0, rowH = 0;
    for (std::size_t n = 0; n < files.size(); ++n) {
        Sprite sp;
        sp.name = std::filesystem::path(files[n]).filename().string();
        sp.img = loadSized(files[n], unit != 0 ? unit : size, unit != 0);
        if (sp.img == nullptr) {
            std::printf("%-28s FAILED: %s\n", sp.name.c_str(), IMG_GetError());
            ++failures;
        }
        if (unit == 0) {
            sp.w = size;
            sp.h = size;
            const int i = static_cast<int>(n);
            sp.x = (i % cols) * (2 * size + 3 * kPad);
            sp.y = (i / cols) * (size + 2 * kPad);
        } else {
            sp.w = sp.img != nullptr ? sp.img->w : unit;
            sp.h = sp.img != nullptr ? sp.img->h : unit;
            const int cellW = 2 * sp.w + 3 * kPad;
            if (rowX > 0 && rowX + cellW > maxWidth) {
                rowY += rowH;
                rowX = 0;
                rowH = 0;
            }
            sp.x = rowX;
            sp.y = rowY;
            rowX += cellW;
            rowH = std::max(rowH, sp.h + 2 * kPad);
        }
        sheetW = std::max(sheetW, sp.x + 2 * sp.w + 3 * kPad);
        sheetH = std::max(sheetH, sp.y + sp.h + 2 * kPad);
        sprites.push_back(sp);
    }

    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32);
    if (sheet == nullptr) {
        std::fprintf(stderr, "artsheet: %s\n", SDL_GetError());
        for (auto& sp : sprites) SDL_FreeSurface(sp.img);
        SDL_Quit();
        return 1;
    }
    fill(sheet, 0, 0, sheet->w, sheet->h, 40, 44, 52);

    for (auto& sp : sprites) {
        const int lx = sp.x + kPad;
        const int rx = sp.x + 2 * kPad + sp.w;
        const int ty = sp.y + kPad;
        SDL_Rect clipL{lx, ty, sp.w, sp.h};
        SDL_SetClipRect(sheet, &clipL);
        checkerboard(sheet, lx, ty, std::max(sp.w, sp.h));
        SDL_SetClipRect(sheet, nullptr);
        fill(sheet, rx, ty, sp.w, sp.h, 142, 202, 238);
        if (sp.img == nullptr) {
            fill(sheet, lx, ty, sp.w, sp.h, 200, 30, 30);
            continue;
        }
        const Box box = opaqueBox(sp.img);
        std::printf("%5d,%-5d %-28s %4dx%-4d opaque x %.2f..%.2f y %.2f..%.2f\n", sp.x, sp.y,
                    sp.name.c_str(), sp.img->w, sp.img->h, box.x0, box.x1, box.y0, box.y1);
        SDL_SetSurfaceBlendMode(sp.img, SDL_BLENDMODE_BLEND);
        const int ox = (sp.w - sp.img->w) / 2;
        const int oy = (sp.h - sp.img->h) / 2;
        SDL_Rect dl{lx + ox, ty + oy, sp.img->w, sp.img->h};
        SDL_Rect dr{rx + ox, ty + oy, sp.img->w, sp.img->h};
        SDL_BlitSurface(sp.img, nullptr, sheet, &dl);
        SDL_BlitSurface(sp.img, nullptr, sheet, &dr);
        SDL_FreeSurface(sp.img);
        sp.img = nullptr;
    }

    const int rc = IMG_SavePNG(sheet, out.c_str());
    if (rc != 0) {
        std::fprintf(stderr, "artsheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
    } else {
        std::printf("wrote %s (%zu sprites, %d failed)\n", out.c_str(), sprites.size(), failures);
    }
    SDL_FreeSurface(sheet);
    SDL_Quit();
    return (rc != 0 || failures != 0) ? 1 : 0;
}
