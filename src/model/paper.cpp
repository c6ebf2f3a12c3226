#include "model/paper.h"

#include "base/errors.h"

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
    throw Error("未知的纸张尺寸：" + options.page_size);
}

} // namespace tessvane
