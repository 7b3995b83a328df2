#include "platform/twain/sane_option.h"

#include <algorithm>
#include <span>

LwSaneOption::LwSaneOption(SANE_Handle handle, std::string_view name) : handle_(handle) {
    // Option 0 holds the number of options.
    SANE_Int count = 0;
    sane_get_option_descriptor(handle, 0);
    sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (SANE_Int index = 1; index < count && ! descriptor_; ++index) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, index);
        if (option && option->name && option->name == name && SANE_OPTION_IS_ACTIVE(option->cap)) {
            descriptor_ = option;
            index_ = index;
        }
    }
}

std::vector<std::string> LwSaneOption::choices() const {
    std::vector<std::string> texts;
    if (is(SANE_TYPE_STRING) && descriptor_->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        for (const SANE_String_Const* text = descriptor_->constraint.string_list; *text; ++text)
            texts.emplace_back(*text);
    }
    return texts;
}

std::string LwSaneOption::text() const {
    if (! is(SANE_TYPE_STRING))
        return {};
    std::vector<char> value(descriptor_->size + 1);
    return control(SANE_ACTION_GET_VALUE, value.data()) ? value.data() : "";
}

double LwSaneOption::number() const {
    SANE_Word value = 0;
    if (! isNumber() || ! control(SANE_ACTION_GET_VALUE, &value))
        return 0;
    return is(SANE_TYPE_FIXED) ? SANE_UNFIX(value) : value;
}

bool LwSaneOption::set(const std::string& text) const {
    if (! is(SANE_TYPE_STRING))
        return false;
    // A driver may read, and write back, as many bytes as the option holds.
    std::string value = text;
    value.resize(std::max<std::size_t>(descriptor_->size, text.size()));
    return control(SANE_ACTION_SET_VALUE, value.data());
}

bool LwSaneOption::set(double wish) const {
    if (! isNumber())
        return false;
    SANE_Word value = offeredFor(is(SANE_TYPE_FIXED) ? SANE_FIX(wish) : static_cast<SANE_Word>(wish));
    return control(SANE_ACTION_SET_VALUE, &value);
}

bool LwSaneOption::isNumber() const {
    return (is(SANE_TYPE_BOOL) || is(SANE_TYPE_INT) || is(SANE_TYPE_FIXED)) && descriptor_->size == sizeof(SANE_Word);
}

SANE_Word LwSaneOption::offeredFor(SANE_Word wish) const {
    if (descriptor_->constraint_type == SANE_CONSTRAINT_RANGE)
        return std::max(descriptor_->constraint.range->min, std::min(wish, descriptor_->constraint.range->max));
    if (descriptor_->constraint_type != SANE_CONSTRAINT_WORD_LIST || descriptor_->constraint.word_list[0] < 1)
        return wish;
    const std::span offered(descriptor_->constraint.word_list + 1, descriptor_->constraint.word_list[0]);
    return std::ranges::min(offered, {},
                            [&](SANE_Word value) { return std::pair(value < wish, std::abs(value - wish)); });
}

bool LwSaneOption::control(SANE_Action action, void* value) const {
    SANE_Int effects = 0;
    return sane_control_option(handle_, index_, action, value, &effects) == SANE_STATUS_GOOD;
}
