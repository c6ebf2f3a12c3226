#include "model/paper.h"

#include "base/errors.h"
#include "base/texts.h"

namespace tessvane {

std::pair<double, double> page_dimensions(const Options& options) {
    for (const auto& size : PAGE_SIZES) {
        if (size.key == options.page_size) {
            if (options.landscape) {
                return {size.height_mm, size.width_mm};
            }
            return {size.width_mm, size.height_mm};
        }
    }
    throw Error(text(Texts::tr("未知的纸张尺寸：%1"), options.page_size));
}

} // namespace tessvane
