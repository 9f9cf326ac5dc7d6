// artsheet: contact sheet of every SVG in a folder, rasterised by SDL_image exactly as the game
// loads them. Each sprite is fitted into a square cell and drawn twice: over a checkerboard (to
// see transparency) and over a sky-blue tile (the usual level backdrop).
//
//   artsheet [--size N] [--cols C] [--out FILE] FOLDER
//
// The cell order is printed to stdout (row, column, file) since the sheet has no labels.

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

// Loads an SVG so that its longer side is `size` pixels, keeping its aspect ratio.
SDL_Surface* loadFitted(const std::string& path, int size) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (rw == nullptr) return nullptr;
  SDL_Surface* img = IMG_LoadSizedSVG_RW(rw, size, 0);
  if (img != nullptr && img->h > size) {
    SDL_FreeSurface(img);
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    img = IMG_LoadSizedSVG_RW(rw, 0, size);
  }
  SDL_RWclose(rw);
  return img;
}

int usage() {
  std::fprintf(stderr, "usage: artsheet [--size N] [--cols C] [--out FILE] FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int size = 96;
  int cols = 6;
  std::string out = "/tmp/artsheet.png";
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--size" || a == "-s") && i + 1 < argc) {
      size = std::atoi(argv[++i]);
    } else if ((a == "--cols" || a == "-c") && i + 1 < argc) {
      cols = std::atoi(argv[++i]);
    } else if ((a == "--out" || a == "-o") && i + 1 < argc) {
      out = argv[++i];
    } else if (!a.empty() && a[0] != '-' && folder.empty()) {
      folder = a;
    } else {
      return usage();
    }
  }
  if (folder.empty() || size < 8 || cols < 1) return usage();

  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path().string());
  }
  if (ec) {
    std::fprintf(stderr, "artsheet: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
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

  const int cellW = 2 * size + 3 * kPad;
  const int cellH = size + 2 * kPad;
  const int count = static_cast<int>(files.size());
  const int rows = (count + cols - 1) / cols;
  const int sheetCols = std::min(cols, count);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheetCols * cellW, rows * cellH, 32,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (sheet == nullptr) {
    std::fprintf(stderr, "artsheet: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  fill(sheet, 0, 0, sheet->w, sheet->h, 40, 44, 52);

  int failures = 0;
  for (int n = 0; n < count; ++n) {
    const int cx = (n % cols) * cellW;
    const int cy = (n / cols) * cellH;
    const int lx = cx + kPad;
    const int rx = cx + 2 * kPad + size;
    const int ty = cy + kPad;
    checkerboard(sheet, lx, ty, size);
    fill(sheet, rx, ty, size, size, 142, 202, 238);

    const std::string name = std::filesystem::path(files[n]).filename().string();
    SDL_Surface* img = loadFitted(files[n], size);
    if (img == nullptr) {
      std::printf("%2d,%d  %-28s FAILED: %s\n", n / cols, n % cols, name.c_str(), IMG_GetError());
      fill(sheet, lx, ty, size, size, 200, 30, 30);
      ++failures;
      continue;
    }
    std::printf("%2d,%d  %-28s %dx%d\n", n / cols, n % cols, name.c_str(), img->w, img->h);
    SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
    const int ox = (size - img->w) / 2;
    const int oy = (size - img->h) / 2;
    SDL_Rect dl{lx + ox, ty + oy, img->w, img->h};
    SDL_Rect dr{rx + ox, ty + oy, img->w, img->h};
    SDL_BlitSurface(img, nullptr, sheet, &dl);
    SDL_BlitSurface(img, nullptr, sheet, &dr);
    SDL_FreeSurface(img);
  }

  const int rc = IMG_SavePNG(sheet, out.c_str());
  if (rc != 0) std::fprintf(stderr, "artsheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
  else std::printf("wrote %s (%d sprites, %d failed)\n", out.c_str(), count, failures);
  SDL_FreeSurface(sheet);
  SDL_Quit();
  return (rc != 0 || failures != 0) ? 1 : 0;
}
