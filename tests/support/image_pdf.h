#pragma once
// PDFs written byte by byte around raster images, for tests of how images are decoded and
// scaled: each image a Flate-compressed RGB XObject of its own, drawn where the pages say.

#include <filesystem>
#include <string>
#include <vector>

namespace tessvane::test {

// One drawing of an image: the box it fills, in points from the page's top left corner. With
// `clip_top`/`clip_bottom` (fractions of the box), only that band of the box is painted: the
// image is drawn through a clipping rectangle.
struct ImagePlacement {
    int image = 0; // index into the document's images
    double x = 0, y = 0, width = 0, height = 0;
    double clip_top = 0, clip_bottom = 1;
};

struct ImagePage {
    double width_pt = 595;
    double height_pt = 842;
    std::vector<ImagePlacement> placements;
    std::string operators{}; // PDF content operators drawn after the images, in PDF space
};

// Writes a PDF with `image_count` images of `image_width` × `image_height` pixels (a photo-like
// pattern of gradients and fine noise, different for each image) and the pages given.
void make_image_pdf(const std::filesystem::path& path, int image_count, int image_width,
                    int image_height, const std::vector<ImagePage>& pages);

} // namespace tessvane::test
