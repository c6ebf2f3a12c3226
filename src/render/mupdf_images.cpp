#include "render/mupdf_images.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tessvane::mupdf {

// The key's count is kept with atomic operations rather than MuPDF's fz_keep_imp/fz_drop_imp:
// those take the allocation lock through inline code that, in a build without NDEBUG, calls
// lock-debugging functions the release library does not have.
void drop_whole_image_key(fz_context* ctx, void* key) {
    auto* k = static_cast<WholeImageKey*>(key);
    if (std::atomic_ref<int>(k->refs).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        fz_drop_image_store_key(ctx, k->image);
        fz_free(ctx, k);
    }
}

namespace {

int hash_whole_image_key(fz_context*, fz_store_hash* hash, void* key) {
    const auto* k = static_cast<const WholeImageKey*>(key);
    hash->u.pir.ptr = k->image;
    hash->u.pir.i = k->l2factor;
    hash->u.pir.r = fz_irect{-1, -1, -1, -1}; // an area no key of MuPDF's own image tiles has
    return 1;
}

void* keep_whole_image_key(fz_context*, void* key) {
    std::atomic_ref<int>(static_cast<WholeImageKey*>(key)->refs)
        .fetch_add(1, std::memory_order_relaxed);
    return key;
}

int same_whole_image_key(fz_context*, void* a, void* b) {
    const auto* x = static_cast<const WholeImageKey*>(a);
    const auto* y = static_cast<const WholeImageKey*>(b);
    return x->image == y->image && x->l2factor == y->l2factor;
}

void format_whole_image_key(fz_context*, char* text, std::size_t size, void* key) {
    const auto* k = static_cast<const WholeImageKey*>(key);
    fz_snprintf(text, size, "(whole image %d x %d sf=%d)", k->image->w, k->image->h, k->l2factor);
}

// As MuPDF's own image keys: the tile goes once only the store's keys hold the image.
int whole_image_key_needs_reap(fz_context*, void* key) {
    const fz_key_storable& image = static_cast<const WholeImageKey*>(key)->image->key_storable;
    return image.store_key_refs == image.storable.refs;
}

} // namespace

const fz_store_type whole_image_store_type = {
    "tessvane whole image", hash_whole_image_key,   keep_whole_image_key,      drop_whole_image_key,
    same_whole_image_key,   format_whole_image_key, whole_image_key_needs_reap};

ImageNeed image_need(const fz_image* image, fz_matrix ctm) {
    ImageNeed need{static_cast<int>(std::sqrt(ctm.a * ctm.a + ctm.b * ctm.b)),
                   static_cast<int>(std::sqrt(ctm.c * ctm.c + ctm.d * ctm.d)), 0};
    need.w = std::min(need.w, image->w);
    need.h = std::min(need.h, image->h);
    if (need.w > 0 && need.h > 0) {
        while (image->w >> (need.l2factor + 1) >= need.w + 2 &&
               image->h >> (need.l2factor + 1) >= need.h + 2 && need.l2factor < 6) {
            ++need.l2factor;
        }
    }
    return need;
}

namespace {

// Images are drawn from one decoding of the whole image per subsampling factor, whatever part of
// it a strip shows. MuPDF's own fz_get_pixmap_from_image decodes only the area a drawing needs
// and, before decoding, takes whatever suitable tile the shared store holds: this area's, the
// whole image's, or one subsampled less. Each gives other pixels (other edges, another scale),
// so what a strip draws would depend on which strips were drawn before it, and on threads, on
// which gets there first. Here the draw device gets the image decoded whole at the factor MuPDF
// would choose for the drawing's size, kept in the store under a key of its own (image and
// factor, matched exactly), so that the pixels depend on the drawing alone.

// `image` decoded whole at the factor for `ctm`, as an image that is decoded already: the draw
// device scales it without asking the store for any other tile. Null for images that MuPDF
// never decodes in part or keeps (decoded already, or scalable); throws like MuPDF.
fz_image* whole_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm) {
    if (image->decoded || image->scalable || image->w <= 0 || image->h <= 0) {
        return nullptr;
    }
    ctm = fz_gridfit_matrix(dev->flags & FZ_DEVFLAG_GRIDFIT_AS_TILED, ctm);
    const ImageNeed need = image_need(image, ctm);
    WholeImageKey key{1, image, need.l2factor};
    fz_pixmap* tile = nullptr;
    WholeImageKey* stored = nullptr;
    fz_image* result = nullptr;
    fz_var(tile);
    fz_var(stored);
    fz_try(ctx) {
        // A pixmap's drop function, which the store hashes with the key.
        tile = static_cast<fz_pixmap*>(
            fz_find_item(ctx, fz_drop_pixmap_imp, &key, &whole_image_store_type));
        if (tile == nullptr) {
            fz_irect area{0, 0, image->w, image->h};
            int remaining = key.l2factor;
            tile = image->get_pixmap(ctx, image, &area, need.w, need.h, &remaining);
            if (remaining > 0) {
                fz_subsample_pixmap(ctx, tile, remaining);
            }
            stored = static_cast<WholeImageKey*>(fz_malloc(ctx, sizeof(WholeImageKey)));
            *stored = key;
            stored->image = fz_keep_image_store_key(ctx, image);
            // Another strip may have stored the same tile meanwhile: either will do.
            if (auto* existing = static_cast<fz_pixmap*>(fz_store_item(
                    ctx, stored, tile,
                    sizeof(fz_pixmap) + static_cast<std::size_t>(fz_pixmap_stride(ctx, tile)) *
                                            static_cast<std::size_t>(fz_pixmap_height(ctx, tile)),
                    &whole_image_store_type))) {
                fz_drop_pixmap(ctx, tile);
                tile = existing;
            }
        }
        result = fz_new_image_from_pixmap(ctx, tile, nullptr);
    }
    fz_always(ctx) {
        if (stored != nullptr) {
            drop_whole_image_key(ctx, stored);
        }
        fz_drop_pixmap(ctx, tile);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return result;
}

// The draw device's own image functions, which the ones below call with the whole image.
struct ImageDrawing {
    std::atomic<decltype(fz_device::fill_image)> fill_image{nullptr};
    std::atomic<decltype(fz_device::fill_image_mask)> fill_image_mask{nullptr};
    std::atomic<decltype(fz_device::clip_image_mask)> clip_image_mask{nullptr};
};
ImageDrawing draw_device_images;

void fill_whole_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                      fz_color_params params) {
    fz_image* whole = alpha != 0 ? whole_image(ctx, dev, image, ctm) : nullptr;
    fz_try(ctx) {
        draw_device_images.fill_image.load(std::memory_order_relaxed)(
            ctx, dev, whole != nullptr ? whole : image, ctm, alpha, params);
    }
    fz_always(ctx) {
        fz_drop_image(ctx, whole);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

void fill_whole_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                           fz_colorspace* colorspace, const float* color, float alpha,
                           fz_color_params params) {
    fz_image* whole = alpha != 0 ? whole_image(ctx, dev, image, ctm) : nullptr;
    fz_try(ctx) {
        draw_device_images.fill_image_mask.load(std::memory_order_relaxed)(
            ctx, dev, whole != nullptr ? whole : image, ctm, colorspace, color, alpha, params);
    }
    fz_always(ctx) {
        fz_drop_image(ctx, whole);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

void clip_whole_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                           fz_rect scissor) {
    fz_image* whole = whole_image(ctx, dev, image, ctm);
    fz_try(ctx) {
        draw_device_images.clip_image_mask.load(std::memory_order_relaxed)(
            ctx, dev, whole != nullptr ? whole : image, ctm, scissor);
    }
    fz_always(ctx) {
        fz_drop_image(ctx, whole);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

} // namespace

// Makes a draw device (made with the identity transform, as all of ours are) draw images whole.
void draw_images_whole(fz_device* dev) {
    draw_device_images.fill_image.store(dev->fill_image, std::memory_order_relaxed);
    draw_device_images.fill_image_mask.store(dev->fill_image_mask, std::memory_order_relaxed);
    draw_device_images.clip_image_mask.store(dev->clip_image_mask, std::memory_order_relaxed);
    dev->fill_image = fill_whole_image;
    dev->fill_image_mask = fill_whole_image_mask;
    dev->clip_image_mask = clip_whole_image_mask;
}

} // namespace tessvane::mupdf
