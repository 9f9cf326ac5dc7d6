/*
 * Draws an element's picture or colour into its screen rect. Draw takes the first source it can
 * use: the surface given to SetPicture, then the named sprite from the render target, then a plain
 * fill, with or without round corners. The run-time picture's texture is owned here, made lazily
 * for the renderer in use and dropped when the picture or the renderer changes. Sprite textures
 * come from the render target and are not freed here. The element's colour, tint and fade are
 * combined once at the top of Draw and apply to whichever source is drawn.
 */
#include "platform/ui/image.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/render/render_target.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace wk {
namespace {
// Clamps before scaling, so tints above 1 or below 0 cannot wrap round in the byte; 0.5 gives
// 127.5, which rounds to 128.
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
}
}  // namespace

void Image::Describe(TypeBuilder<Image>& t) {
    DescribeGraphic(t);
    t.Setting("sprite", &Image::sprite)
        .Setting("cornerRadius", &Image::cornerRadius)
        .Setting("preserveAspect", &Image::preserveAspect)
        .Setting("fit", &Image::fit)
        .Op("SetSprite", &Image::SetSprite);
}

// The texture is a raw SDL pointer and must be destroyed by hand; the surface goes with its
// shared_ptr.
Image::~Image() {
    DropPictureTexture();
}

// Clearing the renderer as well makes the next Draw build a texture again. Calling this with no
// texture is harmless.
void Image::DropPictureTexture() {
    if (pictureTexture_) SDL_DestroyTexture(pictureTexture_);
    pictureTexture_ = nullptr;
    pictureRenderer_ = nullptr;
}

// The old texture shows the old surface, so it goes first. The surface is kept after the upload
// because a change of renderer needs it again. With null, Draw goes back to the sprite or the
// colour.
void Image::SetPicture(std::shared_ptr<SDL_Surface> picture) {
    DropPictureTexture();
    picture_ = std::move(picture);
}

void Image::Draw(UiDrawContext& ctx, const UiFrame& frame, float alpha) {
    Color c = DrawColor(alpha);
    // 0.002 of 255 is about 0.5, so what is skipped here would be at most one step above fully
    // transparent.
    if (c.a <= 0.002f) return;
    UiRect px = ctx.canvas.CanvasToScreen(frame.CanvasRect());
    if (px.w <= 0 || px.h <= 0) return;

    if (picture_) {
        // A texture belongs to one renderer; an output switch makes it again.
        if (pictureRenderer_ != ctx.sdl) {
            DropPictureTexture();
            // The renderer is noted even if creation fails, so a failure is not retried on every
            // frame; drawing then falls through to the sprite or colour below.
            pictureTexture_ = SDL_CreateTextureFromSurface(ctx.sdl, picture_.get());
            pictureRenderer_ = ctx.sdl;
        }
        if (pictureTexture_) {
            SDL_FRect dst{px.x, px.y, px.w, px.h};
            // Cover is treated as Contain here, since a run-time picture is shown whole. A 200x100
            // picture in a 100x100 rect becomes 100x50, placed 25 pixels down.
            if (EffectiveFit() != PictureFit::Stretch && picture_->w > 0 && picture_->h > 0) {
                Vec2 in =
                    FitSize(PictureFit::Contain,
                            {static_cast<float>(picture_->w), static_cast<float>(picture_->h)},
                            {px.w, px.h});
                dst = {px.x + (px.w - in.x) / 2, px.y + (px.h - in.y) / 2, in.x, in.y};
            }
            SDL_SetTextureBlendMode(pictureTexture_, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(pictureTexture_, Byte(c.r), Byte(c.g), Byte(c.b));
            SDL_SetTextureAlphaMod(pictureTexture_, Byte(c.a));
            SDL_RenderCopyExF(ctx.sdl, pictureTexture_, nullptr, &dst, -gameObject().Rotation(),
                              nullptr, SDL_FLIP_NONE);
            return;
        }
    }

    if (!sprite.empty()) {
        // Rounded up so that the sprite is not asked for smaller than its rect (100.2 asks for
        // 101), and kept to at least one pixel.
        int w = std::max(1, static_cast<int>(std::ceil(px.w)));
        int h = std::max(1, static_cast<int>(std::ceil(px.h)));
        SDL_Texture* tex = ctx.target.Sprite(sprite, w, h);
        if (!tex) return;  // missing pictures are logged by the renderer
        SDL_FRect dst{px.x, px.y, px.w, px.h};
        // A zero width stands for the whole texture: the copy at the end passes null unless Cover
        // has filled this in.
        SDL_Rect src{0, 0, 0, 0};
        const PictureFit how = EffectiveFit();
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        if (how == PictureFit::Cover && tw > 0 && th > 0) {
            // Rasterised at the covering size, then only the part inside the rect is copied.
            Vec2 cover =
                FitSize(how, {static_cast<float>(tw), static_cast<float>(th)}, {px.w, px.h});
            // Say the rect is 100x100 and the texture came back as 100x50. Covering needs 200x100,
            // so the sprite is asked for again at that size instead of being enlarged and blurred.
            int cw = static_cast<int>(std::ceil(cover.x)),
                ch = static_cast<int>(std::ceil(cover.y));
            if (cw > tw || ch > th) {
                tex = ctx.target.Sprite(sprite, cw, ch);
                if (!tex) return;
                SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            }
            // k is screen pixels per texture pixel on the axis that needs the larger scale, so
            // dividing the rect by k gives the visible part in texture pixels. For a 200x100
            // texture in a 100x100 rect, k is 1 and the source is 100x100 starting at x = 50. The
            // min calls keep float error from reaching past the texture.
            float k = std::max(px.w / tw, px.h / th);
            float sw = std::min(static_cast<float>(tw), px.w / k);
            float sh = std::min(static_cast<float>(th), px.h / k);
            src = {static_cast<int>(std::lround((tw - sw) / 2)),
                   static_cast<int>(std::lround((th - sh) / 2)),
                   std::max(1, static_cast<int>(std::lround(sw))),
                   std::max(1, static_cast<int>(std::lround(sh)))};
        } else if (how == PictureFit::Contain && tw > 0 && th > 0) {
            // Contain crops nothing: the destination shrinks and is centred, and the source stays
            // the whole texture.
            Vec2 in = FitSize(how, {static_cast<float>(tw), static_cast<float>(th)}, {px.w, px.h});
            dst = {px.x + (px.w - in.x) / 2, px.y + (px.h - in.y) / 2, in.x, in.y};
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        // SDL keeps these mods on the texture until they are changed, and a cached sprite may be
        // drawn with other colours elsewhere, so they are set before every copy.
        SDL_SetTextureColorMod(tex, Byte(c.r), Byte(c.g), Byte(c.b));
        SDL_SetTextureAlphaMod(tex, Byte(c.a));
        // CanvasRect removes the sign of the scale, so mirroring has to be put back here as a
        // flip.
        int flip = (frame.scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) |
                   (frame.scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
        // Object rotation is counter-clockwise; SDL turns clockwise on a y-down screen.
        SDL_RenderCopyExF(ctx.sdl, tex, src.w > 0 ? &src : nullptr, &dst, -gameObject().Rotation(),
                          nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (cornerRadius > 0) {
        // The radius goes from canvas units to pixels: 8 units at canvas scale 1.5 on an element
        // scaled by 2 gives 24 pixels.
        FillRoundedRect(ctx, px, cornerRadius * ctx.scale * std::abs(frame.scale.y), c);
        return;
    }
    SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(ctx.sdl, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_FRect r{px.x, px.y, px.w, px.h};
    SDL_RenderFillRectF(ctx.sdl, &r);
}

// Cuts the rect into a 3x3 grid: the corners are copied from the corner texture at their own size,
// and its two-pixel middle is stretched over the rest.
void FillRoundedRect(UiDrawContext& ctx, const UiRect& px, float radiusPx, Color c) {
    // Whole pixels, so the nine pieces meet without seams.
    int x0 = static_cast<int>(std::lround(px.x)), y0 = static_cast<int>(std::lround(px.y));
    // The far edge is rounded, not the size, so rects that share an edge also share its pixel: x =
    // 10.4 with w = 20.3 spans 10 to 31.
    int x1 = static_cast<int>(std::lround(px.x + px.w)),
        y1 = static_cast<int>(std::lround(px.y + px.h));
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    // Opposite corners must not overlap, so the radius stops at half the shorter side: 8 in a
    // 40x10 rect becomes 5. With no radius or no texture, the whole rect is filled square.
    int r = std::min({static_cast<int>(std::lround(radiusPx)), w / 2, h / 2});
    SDL_Texture* tex = r > 0 ? ctx.ui.CornerTexture(ctx.sdl, r) : nullptr;
    if (!tex) {
        SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(ctx.sdl, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
        SDL_Rect full{x0, y0, w, h};
        SDL_RenderFillRect(ctx.sdl, &full);
        return;
    }
    SDL_SetTextureColorMod(tex, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(tex, Byte(c.a));
    // Source columns/rows: corner [0, r), middle [r, r + 2), corner [r + 2, 2r + 2).
    const int srcPos[3] = {0, r, r + 2}, srcLen[3] = {r, 2, r};
    // With w = 100 and r = 10 the columns are 10, 80 and 10 pixels wide.
    const int dxPos[3] = {x0, x0 + r, x1 - r}, dxLen[3] = {r, w - 2 * r, r};
    const int dyPos[3] = {y0, y0 + r, y1 - r}, dyLen[3] = {r, h - 2 * r, r};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // The middle is empty when the corners meet, as with h = 10 and r = 5.
            if (dxLen[i] <= 0 || dyLen[j] <= 0) continue;
            SDL_Rect src{srcPos[i], srcPos[j], srcLen[i], srcLen[j]};
            SDL_Rect dst{dxPos[i], dyPos[j], dxLen[i], dyLen[j]};
            SDL_RenderCopy(ctx.sdl, tex, &src, &dst);
        }
}

WK_COMPONENT(Image)

}  // namespace wk
