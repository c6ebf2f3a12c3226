#include "model/errors.h"
#include "prepare/preparation.h"

namespace tessvane {

std::filesystem::path text_to_pdf(const std::filesystem::path&, const std::filesystem::path&,
                                   JobContext& context) {
    context.check();
    throw Error("此版本暂不支持纯文本文档的转换。");
}

} // namespace tessvane
