#include "model/options_fields.h"

#include "base/texts.h"

namespace tessvane {

std::string choice_message(const OptionField& field) {
    const std::string separator = text(Texts::tr("、", "between the items of a list"));
    std::string list;
    for (const std::string_view choice : field.choices) {
        list += (list.empty() ? "" : separator) + std::string(choice);
    }
    return text(Texts::tr("选项 %1 的值必须是以下之一：%2。"), field.name, list);
}

} // namespace tessvane
