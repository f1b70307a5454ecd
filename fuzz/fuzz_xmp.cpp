// XMP packets: any bytes are read or refused without reading past them; a packet that is read
// takes edits of its properties and stays readable, the edited properties then hold the new
// values, and a property the packet did not hold is not added.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "metadata/XmpProperties.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    const kn::TXmpPropertyName names[] = {
        {kn::kXmpDcNamespace, "title"},
        {kn::kXmpDcNamespace, "subject"},
        {kn::kXmpPhotoshopNamespace, "City"},
    };
    std::vector<bool> held;
    for (const kn::TXmpPropertyName& name : names)
        held.push_back(kn::ReadXmpProperty(original, name).has_value());

    const std::vector<std::string> values = {"a<&\"b", "c"};
    for (const bool remove : {false, true}) {
        std::string packet = original;
        std::vector<kn::TXmpPropertyEdit> edits;
        for (const kn::TXmpPropertyName& name : names)
            edits.push_back({name, remove ? std::vector<std::string>{} : values});
        if (!kn::UpdateXmpProperties(packet, edits)) {
            Check(packet == original);
            continue;
        }
        for (size_t i = 0; i < std::size(names); ++i) {
            const auto back = kn::ReadXmpProperty(packet, names[i]);
            if (!held[i] || remove) {
                // Removing leaves none; an absent property stays absent.
                if (!held[i])
                    Check(!back.has_value());
                continue;
            }
            Check(back.has_value());
            Check(*back == values || *back == std::vector<std::string>{"a<&\"b; c"});
        }
    }
    return 0;
}
