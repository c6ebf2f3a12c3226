#include "model/options_fields.h"

namespace tessvane {

std::string choice_message(const OptionField& field) {
    std::string list;
    for (const std::string_view choice : field.choices) {
        list += (list.empty() ? "" : "、") + std::string(choice);
    }
    return "选项 " + std::string(field.name) + " 的值必须是以下之一：" + list + "。";
}

} // namespace tessvane
