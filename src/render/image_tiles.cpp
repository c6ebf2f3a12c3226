/*
 * Supplies the callbacks by which MuPDF's store keeps entries for whole images, and works out how
 * far an image can be reduced for a given matrix. A key is an image together with a reduction
 * factor, and its references are counted by MuPDF.
 */
#include "render/image_tiles.h"

#include <algorithm>
#include <cmath>

namespace tessvane::mupdf {

// fz_drop_imp reports true for the last reference only. The image is then released before the key,
// because its pointer is read from the key.
void drop_whole_image_key(fz_context* ctx, void* key) {
    auto* k = static_cast<WholeImageKey*>(key);
    if (fz_drop_imp(ctx, k, &k->refs)) {
        fz_drop_image_store_key(ctx, k->image);
        fz_free(ctx, k);
    }
}

namespace {

int hash_whole_image_key(fz_context*, fz_store_hash* hash, void* key) {
    const auto* k = static_cast<const WholeImageKey*>(key);
    // Equality compares the same two fields and the rectangle is constant, so equal keys hash
    // alike.
    hash->u.pir.ptr = k->image;
    hash->u.pir.i = k->l2factor;
    hash->u.pir.r = fz_irect{-1, -1, -1, -1}; // an area no key of MuPDF's own image tiles has
    return 1;
}

void* keep_whole_image_key(fz_context* ctx, void* key) {
    return fz_keep_imp(ctx, key, &static_cast<WholeImageKey*>(key)->refs);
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
    // The lengths of the matrix's two axis vectors, so rotation does not matter: a = 0 and b = 300
    // give a width of 300.
    ImageNeed need{static_cast<int>(std::sqrt(ctm.a * ctm.a + ctm.b * ctm.b)),
                   static_cast<int>(std::sqrt(ctm.c * ctm.c + ctm.d * ctm.d)), 0};
    need.w = std::min(need.w, image->w);
    need.h = std::min(need.h, image->h);
    if (need.w > 0 && need.h > 0) {
        // Each step halves both sides as long as they stay 2 pixels above the need. For 1000 x
        // 1000 shown at 100 x 100, the sides 500, 250 and 125 pass and 62 does not, so the factor
        // is 3.
        while (image->w >> (need.l2factor + 1) >= need.w + 2 &&
               image->h >> (need.l2factor + 1) >= need.h + 2 && need.l2factor < 6) {
            ++need.l2factor;
        }
    }
    return need;
}

} // namespace tessvane::mupdf
