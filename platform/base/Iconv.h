#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace kn {

// One iconv conversion descriptor, closed with the object.
class IconvConverter {
public:
    IconvConverter(const char* to, const char* from);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // The whole input converted, or nullopt when a character cannot be converted or the input
    // is not valid in its encoding.
    std::optional<std::string> Convert(std::string_view input);

private:
    iconv_t cd_;
};

}  // namespace kn
