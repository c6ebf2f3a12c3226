#pragma once
// How the renderer's draw devices draw every image from one decoding of the whole image
// (draw_images_whole), with what that needs: the size and subsampling factor MuPDF decodes an
// image at for a drawing, and the store key under which such a decoding is kept. Include only
// where MuPDF's headers are.

#include <mupdf/fitz.h>

// In the library, but left out of MuPDF 1.21's public headers: what fz_get_pixmap_from_image
// does to a decoded image that its decoder could not subsample itself, and the drop function of
// pixmaps, which the store hashes with a key.
extern "C" void fz_subsample_pixmap(fz_context* ctx, fz_pixmap* tile, int factor);
extern "C" void fz_drop_pixmap_imp(fz_context* ctx, fz_storable* pixmap);

namespace tessvane::mupdf {

// An image decoded whole with a subsampling factor, matched exactly: never a tile of another
// factor or of a part of the image, unlike the keys of MuPDF's own image tiles.
struct WholeImageKey {
    int refs;
    fz_image* image; // held by fz_keep_image_store_key
    int l2factor;
};

extern const fz_store_type whole_image_store_type;

// Drops a reference to `key` (a WholeImageKey made with fz_malloc).
void drop_whole_image_key(fz_context* ctx, void* key);

// The size (at most the image's) and the subsampling factor that fz_get_pixmap_from_image
// takes for `image` drawn with `ctm` (the device's matrix, after grid fitting).
struct ImageNeed {
    int w;
    int h;
    int l2factor;
};

ImageNeed image_need(const fz_image* image, fz_matrix ctm);

// Makes a draw device (made with the identity transform, as all of ours are) draw images whole.
void draw_images_whole(fz_device* dev);

} // namespace tessvane::mupdf
