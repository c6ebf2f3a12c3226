#include "model/errors.h"
#include "prepare/preparation.h"

namespace tessvane {

std::filesystem::path html_to_pdf(const std::filesystem::path&, const std::filesystem::path&,
                                   JobContext& context) {
    context.check();
    throw Error("此版本暂不支持网页文档的转换。");
}

} // namespace tessvane
