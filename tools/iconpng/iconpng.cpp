// iconpng: one SVG to one square PNG of SIZE pixels, the picture centred and fitted inside.
//
//   iconpng IN.svg SIZE OUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: iconpng IN.svg SIZE OUT.png\n");
        return 1;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    // The end pointer rejects trailing text such as "64px". An empty argument parses as 0 and an
    // overflowing one as the largest or smallest long, so the range test catches both, and the
    // later cast to int loses nothing.
    if (*end != '\0' || size < 1 || size > 4096) {
        std::fprintf(stderr, "iconpng: SIZE must be 1 to 4096 pixels, got \"%s\"\n", argv[2]);
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "iconpng: cannot read %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    const int side = static_cast<int>(size);
    // Sized by its width first; a picture taller than wide is sized by its height instead.
    SDL_Surface* picture = IMG_LoadSizedSVG_RW(in, side, 0);
    if (picture != nullptr && picture->h > side) {
        SDL_FreeSurface(picture);
        // The first load has already read the stream, so it must be rewound. With SIZE 64, a
        // 100x200 drawing first comes out 64x128 and is loaded again as 32x64.
        SDL_RWseek(in, 0, RW_SEEK_SET);
        picture = IMG_LoadSizedSVG_RW(in, 0, side);
    }
    SDL_RWclose(in);
    if (picture == nullptr) {
        std::fprintf(stderr, "iconpng: %s is not an SVG picture: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    int rc = 1;
    if (icon != nullptr) {
        SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, 0, 0, 0, 0));
        // Copies colour and alpha unchanged. Blending onto the transparent icon would darken the
        // soft edges.
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        // A 32x64 picture in a 64 pixel icon lands at x 16, y 0, leaving transparent margins left
        // and right.
        SDL_Rect at{(side - picture->w) / 2, (side - picture->h) / 2, picture->w, picture->h};
        if (SDL_BlitSurface(picture, nullptr, icon, &at) == 0 && IMG_SavePNG(icon, argv[3]) == 0)
            rc = 0;
        else
            std::fprintf(stderr, "iconpng: cannot write %s: %s\n", argv[3], SDL_GetError());
        SDL_FreeSurface(icon);
    }
    SDL_FreeSurface(picture);
    return rc;
}
