/*
 * Builds a whole PDF in one string and writes it out at the end, so that tests get raster images
 * with known pixels at known places. photo_pixels computes an RGB buffer, deflated packs it with
 * zlib, and make_image_pdf wraps the result in numbered objects whose byte offsets feed the
 * cross-reference table. Object numbers are worked out before the objects exist, so the order of
 * emission must match the arithmetic: catalog, page tree, images, then a page and its contents in
 * turn.
 */
#include "support/image_pdf.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <zlib.h>

namespace tessvane::test {

namespace {

std::string photo_pixels(int index, int w, int h) {
    std::string rgb(static_cast<std::size_t>(w) * h * 3, '\0');
    // Unsigned arithmetic wraps, so one index and size give the same bytes on every run, while
    // another index starts from another seed.
    std::uint32_t seed = 2654435761u * static_cast<std::uint32_t>(index + 1);
    std::size_t at = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) & 63);
            // Stripes that a change of scaling or of the decoded area would move.
            const int stripe = ((x / 3 + y / 2 + index) % 4) * 40;
            // Masking with 255 lets bright values wrap instead of clamping: with w = 100, x = 99
            // gives 252, and noise of 10 makes that 262, stored as 6.
            rgb[at++] = static_cast<char>((x * 255 / w + noise) & 255);
            rgb[at++] = static_cast<char>((y * 255 / h + stripe) & 255);
            rgb[at++] = static_cast<char>(((x + y) * 3 + index * 50 + noise) & 255);
        }
    }
    return rgb;
}

std::string deflated(const std::string& data) {
    // compressBound gives the worst case. compress2 takes `size` as the capacity and overwrites it
    // with the length used, which the resize below cuts to.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  6) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    return out;
}

} // namespace

void make_image_pdf(const std::filesystem::path& path, int image_count, int image_width,
                    int image_height, const std::vector<ImagePage>& pages) {
    // Objects: 1 catalog, 2 page tree, then the images, then a page and its contents per page.
    const int first_image = 3;
    // With 2 images (objects 3 and 4) the first page is object 5 with contents 6, and the second
    // page is 7 with contents 8.
    const int first_page = first_image + image_count;
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body, const std::string& stream = {}) {
        // The offset is taken before the "N 0 obj" header is added, because the table must point
        // at that header. The number is the count of offsets so far, so it follows the order of
        // calls.
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body;
        // A body with /Length gets the stream keywords even when the stream is empty, so a page
        // without drawings still has a well-formed contents object.
        if (!stream.empty() || body.find("/Length") != std::string::npos) {
            pdf += "\nstream\n" + stream + "\nendstream";
        }
        pdf += "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(first_page + 2 * static_cast<int>(i)) + " 0 R ";
    }
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    // One dictionary naming every image is repeated in each page, so a page may draw any image by
    // its index.
    std::string resources = "<< /XObject << ";
    for (int i = 0; i < image_count; ++i) {
        const std::string data = deflated(photo_pixels(i, image_width, image_height));
        object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image_width) +
                   " /Height " + std::to_string(image_height) +
                   " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                   std::to_string(data.size()) + " >>",
               data);
        resources += "/Im" + std::to_string(i) + " " + std::to_string(first_image + i) + " 0 R ";
    }
    resources += ">> >>";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const ImagePage& page = pages[i];
        std::ostringstream content;
        for (const ImagePlacement& p : page.placements) {
            // PDF space runs upwards from the bottom left corner.
            const double bottom = page.height_pt - p.y - p.height;
            // The q and Q pair keeps the clip and the matrix of one drawing from reaching the next
            // one or `page.operators`.
            content << "q ";
            if (p.clip_top > 0 || p.clip_bottom < 1) {
                // Clip fractions count from the top of the box. For the box above with 0.25 to
                // 0.5, the band starts at 642 and is 50 high. It is set before cm, while
                // coordinates are still page points.
                const double band_bottom = page.height_pt - p.y - p.clip_bottom * p.height;
                content << p.x << ' ' << band_bottom << ' ' << p.width << ' '
                        << (p.clip_bottom - p.clip_top) * p.height << " re W n ";
            }
            content << p.width << " 0 0 " << p.height << ' ' << p.x << ' ' << bottom << " cm /Im"
                    << p.image << " Do Q\n";
        }
        content << page.operators;
        const int number = first_page + 2 * static_cast<int>(i);
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(page.width_pt) +
               " " + std::to_string(page.height_pt) + "] /Resources " + resources + " /Contents " +
               std::to_string(number + 1) + " 0 R >>");
        const std::string text = content.str();
        object("<< /Length " + std::to_string(text.size()) + " >>", text);
    }
    const std::size_t xref = pdf.size();
    // The count is one more than the objects because entry 0 heads the list of free entries.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[32];
        // Readers find entries by multiplication, so each must be exactly 20 bytes, including the
        // space before the line feed.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::ofstream out(path, std::ios::binary);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace tessvane::test
